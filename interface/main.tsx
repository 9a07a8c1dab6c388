import "./shell/appearance/theme.css";
import "./shell/frame/base.css";
import { setDesktopStartAddress } from "./shell/navigation/navigator";
import { startInterface } from "./shell/frame/startInterface";
import { registerOfflineWorker } from "./shell/offline/registerOfflineWorker";

// The desktop opens on its workspace; this runs while the module loads, before start-up.
setDesktopStartAddress();
void startInterface();
registerOfflineWorker();
