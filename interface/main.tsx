import { render } from "preact";
import { useEffect, useState } from "preact/hooks";
import { hostBridge } from "./data/hostBridge";

/** Start page: shows where the interface runs and whether the data file answers. */
function StartPage() {
  const host = hostBridge();
  const [status, setStatus] = useState(host ? "正在读取数据文件…" : "浏览器模式");
  useEffect(() => {
    if (!host) return;
    host.invoke("load_store").then(
      (text) => setStatus(text === null ? "尚无数据文件" : "数据文件已读取"),
      (error: unknown) => setStatus(error instanceof Error ? error.message : String(error)),
    );
  }, [host]);
  return (
    <main>
      <h1>澄川札记</h1>
      <p>以术（数）为索引的记录与查证</p>
      <p id="store-status">{status}</p>
    </main>
  );
}

const root = document.getElementById("app");
if (root) render(<StartPage />, root);
