import "./shell/theme.css";
import { setDesktopStartAddress } from "./shell/navigation";
import { startInterface } from "./shell/ui/startInterface";

// The desktop opens on its workspace; this runs while the module loads, before start-up.
setDesktopStartAddress();
void startInterface();
