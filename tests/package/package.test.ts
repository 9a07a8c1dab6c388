import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { pngSize } from "../../tools/icon-files.mjs";
import { version } from "../../package.json";
import { control, debianVersion, packageFile, unpack } from "./packages";

const appId = "com.chengchuan.mingjian";
const checkout = join(import.meta.dirname, "../..");

/** What a tool says and whether it was content, for the checks that run Debian's validators. */
function run(command: string, args: string[], options: { timeout?: number } = {}): { status: number | null; output: string } {
  const result = spawnSync(command, args, { encoding: "utf8", ...options });
  return { status: result.status, output: `${result.stdout}${result.stderr}` };
}

async function until<T>(what: string, probe: () => T | undefined, seconds = 30): Promise<T> {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = probe();
    if (found !== undefined) return found;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((wait) => setTimeout(wait, 200));
  }
}

describe("the desktop package chengchuan-mingjian", () => {
  const file = packageFile("chengchuan-mingjian");
  let root: string;
  beforeAll(() => {
    root = unpack(file);
  });
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  test("its desktop entry and metainfo pass Debian's validators and name the same program", () => {
    const entry = join(root, `usr/share/applications/${appId}.desktop`);
    const metainfo = join(root, `usr/share/metainfo/${appId}.metainfo.xml`);
    expect(run("desktop-file-validate", [entry])).toEqual({ status: 0, output: "" });
    const appstream = run("appstreamcli", ["validate", "--no-net", metainfo]);
    expect(appstream.status, appstream.output).toBe(0);

    const fields = Object.fromEntries(
      readFileSync(entry, "utf8")
        .split("\n")
        .filter((line) => line.includes("="))
        .map((line) => line.split(/=(.*)/s, 2)),
    );
    expect(fields).toMatchObject({ Name: "澄川札记", "Name[zh_CN]": "澄川札记", Icon: appId, StartupWMClass: appId, Exec: "chengchuan-mingjian" });
    const xml = readFileSync(metainfo, "utf8");
    expect(xml).toContain(`<launchable type="desktop-id">${appId}.desktop</launchable>`);
    expect(xml).toContain(`<release version="${version}"`);
  });

  test("its files land where the desktop looks for them", () => {
    expect(existsSync(join(root, "usr/bin/chengchuan-mingjian"))).toBe(true);
    // Only the users' program: the test builds stay out of the package.
    expect(readdirSync(join(root, "usr/bin"))).toEqual(["chengchuan-mingjian"]);
    for (const size of [16, 24, 32, 48, 64, 128, 256, 512]) {
      const icon = readFileSync(join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${appId}.png`));
      expect(pngSize(icon)).toEqual({ width: size, height: size });
    }
    expect(readFileSync(join(root, `usr/share/icons/hicolor/scalable/apps/${appId}.svg`), "utf8")).toContain("<svg");
  });

  test("the format document the import page names is in the package's documentation under that name", () => {
    const named = /格式见 (docs\/[^"]+\.md)/.exec(readFileSync(join(checkout, "interface/exchange/ui/ImportWizard.tsx"), "utf8"))?.[1] ?? "";
    const documentation = join(root, "usr/share/doc/chengchuan-mingjian");
    expect(readFileSync(join(documentation, named), "utf8")).toBe(readFileSync(join(checkout, named), "utf8"));
    // The document links its JSON Schema as a file beside it.
    expect(JSON.parse(readFileSync(join(documentation, "docs/lanxi-kb-v1.schema.json"), "utf8"))).toHaveProperty("$schema");
  });

  test("its dependencies are computed, with glib-networking depended on and the CJK font recommended", () => {
    const depends = control(file, "Depends").split(/,\s*/);
    expect(depends).toContain("glib-networking");
    expect(depends.some((dependency) => dependency.startsWith("libwebkit2gtk-4.1-0"))).toBe(true);
    expect(control(file, "Recommends")).toBe("fonts-noto-cjk");
    expect(control(file, "Version")).toBe(debianVersion);
    expect(debianVersion.startsWith(`${version}-`)).toBe(true);
  });

  describe("the installed program", () => {
    let host: ChildProcess | undefined;
    let home: string;
    afterAll(async () => {
      if (host && host.exitCode === null) {
        const ended = new Promise((done) => host?.once("exit", done));
        host.kill("SIGTERM");
        await ended;
      }
      rmSync(home, { recursive: true, force: true });
    });

    test("starts, shows its window under the desktop entry's class, and its interface writes the notebook", async () => {
      home = mkdtempSync(join(tmpdir(), "lanxi-installed-"));
      host = spawn(join(root, "usr/bin/chengchuan-mingjian"), [], {
        env: { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache"), WEBKIT_DISABLE_DMABUF_RENDERER: "1" },
        stdio: "ignore",
      });
      // The window as the window manager sees it: its id, title and WM_CLASS.
      const window = await until("the window", () => {
        const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
        return /^\s*(0x[0-9a-f]+) "澄川札记": \("com\.chengchuan\.mingjian" "[^"]*"\)\s+1280x840/m.exec(tree)?.[1];
      });
      expect(execFileSync("xwininfo", ["-id", window], { encoding: "utf8" })).toContain("Map State: IsViewable");
      // The first start's built-in records reach the data file only through the page's
      // bridge: the embedded interface loaded and ran inside the installed binary.
      const store = join(home, "data", appId, "store.json");
      const saved = await until("the data file", () => (existsSync(store) ? readFileSync(store, "utf8") : undefined));
      expect(JSON.parse(saved)).toMatchObject({ format: "lanxi-store", version: 1 });
    });
  });
});

describe("the server package lanxi-server", () => {
  const file = packageFile("lanxi-server");
  let root: string;
  beforeAll(() => {
    root = unpack(file);
  });
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  test("runs as a service of its own user with its data under /var/lib", () => {
    const unit = readFileSync(join(root, "lib/systemd/system/lanxi-server.service"), "utf8");
    expect(unit).toMatch(/^User=lanxi-server$/m);
    expect(unit).toMatch(/^ExecStart=\/usr\/bin\/lanxi-server --config \/etc\/lanxi-server\/server.json$/m);
    expect(unit).toMatch(/^StateDirectory=lanxi-server$/m);
    expect(existsSync(join(root, "usr/bin/lanxi-server"))).toBe(true);
    const config = JSON.parse(readFileSync(join(root, "etc/lanxi-server/server.json"), "utf8"));
    expect(config).toMatchObject({ data_dir: "/var/lib/lanxi-server", token_file: "/etc/lanxi-server/tokens.txt" });
    expect(existsSync(join(root, config.editing.static_dir.slice(1), "viewer.html"))).toBe(true);
    expect(control(file, "Depends")).toMatch(/^adduser, ssl-cert, .*libssl3/);
    // The unit's documentation links name the package's own manual page and README.
    const documentation = /^Documentation=(.*)$/m.exec(unit)?.[1]?.split(" ") ?? [];
    expect(documentation).toEqual(["man:lanxi-server(1)", "file:///usr/share/doc/lanxi-server/README.md"]);
    expect(existsSync(join(root, "usr/share/man/man1/lanxi-server.1.gz"))).toBe(true);
    expect(readFileSync(join(root, "usr/share/doc/lanxi-server/README.md"), "utf8")).toBe(readFileSync(join(checkout, "packaging/server/README.md"), "utf8"));
  });

  test("systemd-analyze security rates the unit's exposure at most 2.0", () => {
    const unit = join(root, "lib/systemd/system/lanxi-server.service");
    const security = run("systemd-analyze", ["security", "--offline=yes", unit]);
    const exposure = /Overall exposure level for lanxi-server\.service: ([\d.]+)/.exec(security.output)?.[1];
    expect(Number(exposure), security.output).toBeLessThanOrEqual(2.0);
  });

  test("ships no token: the example file holds only comments and no token file is packaged", () => {
    const example = readFileSync(join(root, "usr/share/doc/lanxi-server/examples/tokens.txt.example"), "utf8");
    expect(example.split("\n").filter((line) => line.trim() && !line.startsWith("#"))).toEqual([]);
    expect(existsSync(join(root, "etc/lanxi-server/tokens.txt"))).toBe(false);
  });

  test("the packaged server starts from the example configuration and serves the editor page and the offline build", async () => {
    // The example's own settings, with its machine paths moved into a scratch folder.
    const example = JSON.parse(readFileSync(join(root, "etc/lanxi-server/server.json"), "utf8")) as { [key: string]: unknown };
    const editing = example.editing as { static_dir: string };
    const machinePaths = ["listen", "tls", "data_dir", "token_file"];
    const settings = Object.fromEntries(Object.entries(example).filter(([key]) => !machinePaths.includes(key)));
    process.env.LANXI_SERVER = join(root, "usr/bin/lanxi-server");
    // Imported here: the fixture reads LANXI_SERVER when it loads.
    const { startLanxiServer } = await import("../fixtures/lanxiServer");
    const server = await startLanxiServer({
      tokens: ["backup lanxibk-0123456789abcdef0123456789abcdef", "edit lanxied-0123456789abcdef0123456789abcdef"],
      tls: true,
      config: { ...settings, editing: { ...editing, enabled: true, static_dir: join(root, editing.static_dir) } },
    });
    try {
      const ca = readFileSync(join(server.folder, "tls/dev-cert.pem"));
      const get = (path: string) =>
        new Promise<{ status: number | undefined; type: string | undefined; body: string }>((done, fail) => {
          request({ host: "127.0.0.1", port: server.port, path, ca }, (response) => {
            let body = "";
            response.on("data", (chunk: Buffer) => (body += chunk.toString()));
            response.on("end", () => done({ status: response.statusCode, type: response.headers["content-type"], body }));
          })
            .on("error", fail)
            .end();
        });
      const interfaceFile = (name: string) => readFileSync(join(root, "usr/share/lanxi-server/interface", name), "utf8");
      expect(await get("/viewer.html")).toEqual({ status: 200, type: "text/html; charset=utf-8", body: interfaceFile("viewer.html") });
      // The browser build's offline parts, which a browser takes only with these types.
      expect(await get("/sw.js")).toEqual({ status: 200, type: "text/javascript; charset=utf-8", body: interfaceFile("sw.js") });
      expect((await get("/manifest.webmanifest")).type).toBe("application/manifest+json; charset=utf-8");
    } finally {
      await server.stop();
    }
  });
});

describe("both packages, as a Debian maintainer checks them", () => {
  const programs = ["chengchuan-mingjian", "lanxi-server"];
  const roots = new Map<string, string>();
  beforeAll(() => {
    for (const name of programs) roots.set(name, unpack(packageFile(name)));
  });
  afterAll(() => {
    for (const root of roots.values()) rmSync(root, { recursive: true, force: true });
  });
  const installed = (name: string, path: string) => join(roots.get(name) ?? "", path);

  test("lintian --pedantic finds no error or warning, and only the info tag explained beside the unit's install", () => {
    const result = run("lintian", ["--pedantic", "--display-info", "--display-experimental", "--fail-on", "none", ...programs.map(packageFile)], {
      timeout: 120_000,
    });
    expect(result.status, result.output).toBe(0);
    const tags = result.output.split("\n").filter((line) => /^[EWIPXO]: /.test(line));
    expect(tags).toEqual(["I: lanxi-server: package-supports-alternative-init-but-no-init.d-script [lib/systemd/system/lanxi-server.service]"]);
  }, 120_000);

  // What each of Debian's hardening flags leaves in the ELF file.
  test.each(programs)("%s is built with Debian's hardening flags", (name) => {
    const binary = installed(name, `usr/bin/${name}`);
    const readelf = (...args: string[]) => execFileSync("readelf", ["-W", ...args, binary], { encoding: "utf8" });
    const dynamic = readelf("--dynamic");
    const imports = readelf("--dyn-syms");
    expect({
      pie: /^\s*Type:\s+DYN/m.test(readelf("--file-header")) && /\(FLAGS_1\).*\bPIE\b/.test(dynamic),
      relro: /^\s*GNU_RELRO\b/m.test(readelf("--program-headers")),
      bindNow: /\(FLAGS\).*\bBIND_NOW\b/.test(dynamic) || /\(FLAGS_1\).*\bNOW\b/.test(dynamic),
      stackProtector: /\b__stack_chk_fail\b/.test(imports),
      fortified: /\b__\w+_chk\b/.test(imports.replace(/__stack_chk_fail/g, "")),
    }).toEqual({ pie: true, relro: true, bindNow: true, stackProtector: true, fortified: true });
  });

  // The options of `--help` (two spaces, the option, two or more spaces, its words) and
  // of the manual's OPTIONS section (`.TP`, the option's line, its words), as text.
  const helpOptions = (help: string) =>
    Object.fromEntries([...help.slice(help.indexOf("选项：")).matchAll(/^ {2}(--\S+(?: \S+)?) {2,}(\S.*)$/gm)].map((match) => [match[1], match[2]]));
  const manualOptions = (manual: string) => {
    const section = /^\.SH 选项\n([\s\S]*?)(?=^\.SH )/m.exec(manual)?.[1] ?? "";
    const text = (line: string) =>
      line
        .replace(/^\.B[IR]?\s+/, "")
        .replace(/"/g, "")
        .replace(/\\-/g, "-")
        .replace(/\s+/g, " ")
        .trim();
    return Object.fromEntries([...section.matchAll(/^\.TP\n(.*)\n([^.][^\n]*)$/gm)].map((match) => [text(match[1] ?? ""), text(match[2] ?? "")]));
  };

  test.each(programs)("%s --help says what its manual page says", (name) => {
    const home = mkdtempSync(join(tmpdir(), "lanxi-help-"));
    try {
      // A program that does not know --help opens its window instead; it is stopped then.
      const env = { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: home };
      const help = spawnSync(installed(name, `usr/bin/${name}`), ["--help"], { encoding: "utf8", timeout: 10_000, env });
      expect(help.status, `${name} --help ended with ${help.status ?? help.signal}: ${help.stdout}${help.stderr}`).toBe(0);
      const manual = gunzipSync(readFileSync(installed(name, `usr/share/man/man1/${name}.1.gz`))).toString("utf8");
      const options = helpOptions(help.stdout);
      expect(Object.keys(options)).toEqual(expect.arrayContaining(["--help", "--version"]));
      expect(manualOptions(manual)).toEqual(options);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe("lanxi-server's command line", () => {
  let root: string;
  let folder: string;
  beforeAll(() => {
    root = unpack(packageFile("lanxi-server"));
    folder = mkdtempSync(join(tmpdir(), "lanxi-server-cli-"));
    writeFileSync(join(folder, "tokens.txt"), "backup lanxibk-0123456789abcdef0123456789abcdef\n");
    execFileSync("bash", [join(checkout, "tools/dev-certificate.sh"), join(folder, "tls")], { stdio: "ignore" });
  });
  afterAll(() => {
    rmSync(root, { recursive: true, force: true });
    rmSync(folder, { recursive: true, force: true });
  });
  const withTls = (certificate: string, key: string) => {
    const config = join(folder, "server.json");
    const settings = {
      listen: { address: "127.0.0.1", port: 0 },
      tls: { certificate, key },
      data_dir: "data",
      token_file: "tokens.txt",
      backup: { enabled: true, base_path: "/b" },
    };
    writeFileSync(config, JSON.stringify(settings));
    return ["--config", config];
  };

  test.each([
    { args: ["--version"], status: 0, says: `lanxi-server v${version}\n` },
    { args: ["--verbose"], status: 2, says: "lanxi-server: 不认识的选项：--verbose（用法见 lanxi-server --help）\n" },
    { args: ["--config"], status: 2, says: "lanxi-server: 选项不对（用法见 lanxi-server --help）\n" },
    // The message names the file it cannot read and why, not OpenSSL's "asio.ssl error".
    { args: () => withTls("tls/missing.pem", "tls/dev-key.pem"), status: 1, says: /读不了 TLS 证书（.*\/tls\/missing\.pem）：No such file or directory\n$/ },
    { args: () => withTls("tls/dev-cert.pem", "tls/missing.key"), status: 1, says: /读不了 TLS 私钥（.*\/tls\/missing\.key）：No such file or directory\n$/ },
  ])("$args answers $status", ({ args, status, says }) => {
    const result = run(join(root, "usr/bin/lanxi-server"), typeof args === "function" ? args() : args);
    expect(result.status).toBe(status);
    if (typeof says === "string") expect(result.output).toBe(says);
    else expect(result.output).toMatch(says);
  });
});
