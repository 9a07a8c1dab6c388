// Renders the photograph "hetu-luoshu" (interface/assets/hetu-luoshu.jpg, 1400 × 1867):
// the handwritten sheet that the Hetu–Luoshu plate and the two drawings redraw, laid
// out in Chromium with the Noto CJK serif face (Debian's fonts-noto-cjk) and written
// "by hand" through a fixed-seed jitter of every character, so that each run gives the
// same picture. The sheet's texts come from the plate's own module.
//
//   node tools/figures/render-hetu-luoshu.mjs            write the JPEG
//   node tools/figures/render-hetu-luoshu.mjs OUT.jpg    write it elsewhere
import { execFileSync } from "node:child_process";
import { statSync } from "node:fs";
import process from "node:process";
import { URL, fileURLToPath } from "node:url";
import { chromium } from "@playwright/test";
import { runnerImport } from "vite";
import { sheetHtml } from "./hetuLuoshuSheet.mjs";

const width = 1400;
const height = 1867;
const sizeLimit = 400 * 1024;
const defaultOutput = fileURLToPath(new URL("../../interface/assets/hetu-luoshu.jpg", import.meta.url));
const plateModule = fileURLToPath(new URL("../../interface/kb/hetuLuoshuPlate.ts", import.meta.url));

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

function requireCjkFont() {
  const families = execFileSync("fc-list", [":lang=zh", "family"], { encoding: "utf8" });
  if (!families.includes("Noto Serif CJK SC")) throw new Error("缺少 Noto Serif CJK SC 字体：请安装 fonts-noto-cjk（apt-get install fonts-noto-cjk）");
}

async function main(args) {
  const output = args[0] ?? defaultOutput;
  requireCjkFont();
  const { module: plate } = await runnerImport(plateModule, { configFile: false, logLevel: "silent" });
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: ["--disable-gpu", "--font-render-hinting=none"] });
  try {
    const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
    await page.setContent(sheetHtml(plate, { width, height }), { waitUntil: "load" });
    // The page runs this text, so every face it uses has loaded before the picture is taken.
    await page.evaluate("document.fonts.ready.then(() => true)");
    // The best quality whose file stays under the limit.
    for (let quality = 86; quality >= 50; quality -= 6) {
      await page.screenshot({ path: output, type: "jpeg", quality });
      const size = statSync(output).size;
      if (size <= sizeLimit) {
        process.stdout.write(`${output}: ${width} × ${height}, JPEG 质量 ${quality}, ${Math.round(size / 1024)} KB\n`);
        return 0;
      }
    }
    process.stderr.write(`${output}: 图片超过 ${sizeLimit / 1024} KB\n`);
    return 1;
  } finally {
    await browser.close();
  }
}

process.exitCode = await main(process.argv.slice(2));
