import { Doodle } from "../components/Doodle";
import "./StorageErrorScreen.css";

/**
 * Shown instead of the application when storage does not open: what happened,
 * that nothing is lost, a retry that reloads the page, and the technical detail.
 *
 * @example
 *   <StorageErrorScreen detail="打开本地存储超时" />
 */
export function StorageErrorScreen({ detail }: { detail: string }) {
  return (
    <main class="storage-error">
      <section class="storage-error-card" aria-labelledby="storage-error-title">
        <Doodle />
        <h1 id="storage-error-title">本地存储打不开</h1>
        <p>记录存在这台设备的浏览器数据库里，现在打不开。可能是无痕/隐私模式、浏览器禁用了本地存储， 或存储空间满了。</p>
        <p class="storage-error-warning">你的数据不会上传，也不会被自动清空。请先不要清除站点数据；换普通窗口 / 浏览器再试。</p>
        <button type="button" class="button button-primary" onClick={() => window.location.reload()}>
          重试
        </button>
        <p class="storage-error-detail">技术信息：{detail === "" ? "IndexedDB 打开失败" : detail}</p>
      </section>
    </main>
  );
}
