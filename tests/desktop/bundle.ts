import { resolve } from "node:path";
import { build, type Rolldown } from "vite";

const repository = resolve(import.meta.dirname, "../..");

/**
 * One of the interface's modules as a script for the host's page: the embedded
 * interface exposes no module to a driver, so a test bundles the same source and
 * runs it in the page, where it meets the real bridge. The module's exports are
 * the global `name`.
 *
 * @example
 *   const script = await bundleModule("interface/exchange/ui/exportFile.ts", "lanxiExchange");
 *   await host.run(`const done = arguments[0]; ${script} lanxiExchange.exportNotebook().then(done);`);
 */
export async function bundleModule(entry: string, name: string): Promise<string> {
  const built = await build({
    configFile: false,
    root: repository,
    logLevel: "silent",
    define: { __LANXI_BACKUP__: JSON.stringify({ baseUrl: "", token: "" }) },
    build: { write: false, minify: false, lib: { entry: resolve(repository, entry), formats: ["iife"], name, fileName: name } },
  });
  const [first] = (Array.isArray(built) ? built : [built]) as Rolldown.RolldownOutput[];
  const chunk = first?.output.find((item) => item.type === "chunk");
  if (!chunk || chunk.type !== "chunk") throw new Error(`the bundle of ${entry} has no script`);
  return chunk.code;
}
