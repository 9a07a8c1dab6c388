import { type ChildProcess, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { request } from "node:https";
import { createInterface } from "node:readline";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { packageFile, unpackedFile } from "./packages";
import { type OverlayRoot, overlayRoot } from "./overlayRoot";
import { unitSandbox } from "./unitSandbox";

const snakeoil = { certificate: "/etc/ssl/certs/ssl-cert-snakeoil.pem", key: "/etc/ssl/private/ssl-cert-snakeoil.key" };
const mountNamespaces = spawnSync("unshare", ["--mount", "true"]).status === 0;
if (!mountNamespaces) console.warn("这台机器不许建挂载命名空间：安装后的检查没有运行");

// Both packages installed with dpkg into a throwaway layer over this machine, where the
// maintainer scripts run for real; the layer is dropped at the end.
describe.skipIf(!mountNamespaces)("the packages installed with dpkg", () => {
  let root: OverlayRoot;
  beforeAll(async () => {
    root = await overlayRoot();
    // ssl-cert without its pair, as on a machine where it was never configured.
    root.run("rm", ["-f", snakeoil.certificate, snakeoil.key]);
    const debs = ["lanxi-server", "chengchuan-mingjian"].map((name) => root.copyIn(packageFile(name)));
    root.run("dpkg", ["-i", ...debs]);
  }, 120_000);
  afterAll(() => root?.close());

  const stat = (path: string) => root.run("stat", ["-c", "%U:%G %a", path]).trim();

  test("the server's postinst makes its user, the snakeoil pair and a random backup token", () => {
    expect(root.run("id", ["-nG", "lanxi-server"]).split(/\s+/)).toEqual(expect.arrayContaining(["lanxi-server", "ssl-cert"]));
    expect(stat(snakeoil.key)).toBe("root:ssl-cert 640");
    expect(root.run("openssl", ["x509", "-noout", "-in", snakeoil.certificate, "-subject"])).toMatch(/^subject=/);
    expect(stat("/etc/lanxi-server/tokens.txt")).toBe("root:lanxi-server 640");
    expect(root.run("cat", ["/etc/lanxi-server/tokens.txt"])).toMatch(/^backup lanxibk-[0-9a-f]{32}$/m);
  });

  test("man finds both programs' manual pages", () => {
    for (const program of ["chengchuan-mingjian", "lanxi-server"]) {
      expect(root.run("man", ["-w", program]).trim()).toBe(`/usr/share/man/man1/${program}.1.gz`);
    }
  });

  // Where its program and manual page are installed, which verify looks for.
  test("systemd-analyze verifies the installed unit cleanly", () => {
    expect(root.run("sh", ["-c", "systemd-analyze verify lanxi-server.service 2>&1"])).toBe("");
  });

  describe("the installed server in its unit's sandbox", () => {
    let server: ChildProcess;
    let port: number;
    let ca: string;
    afterAll(async () => {
      if (server?.exitCode === null) {
        const ended = new Promise((done) => server.once("exit", done));
        server.kill("SIGKILL");
        await ended;
      }
    });

    test("starts as its own user, without capabilities, under its system-call filter, on a read-only system", async () => {
      // What an administrator does after installing, as the README says: the port (a free
      // one here), an edit token and the editing service switched on.
      const config = JSON.parse(root.run("cat", ["/etc/lanxi-server/server.json"]));
      const edited = { ...config, listen: { address: "127.0.0.1", port: 0 }, editing: { ...config.editing, enabled: true } };
      root.run("sh", ["-c", "cat > /etc/lanxi-server/server.json"], JSON.stringify(edited));
      root.run("sh", ["-c", "cat >> /etc/lanxi-server/tokens.txt"], "edit lanxied-0123456789abcdef0123456789abcdef\n");

      const sandbox = unitSandbox(root.run("cat", ["/lib/systemd/system/lanxi-server.service"]), root.run("systemd-analyze", ["syscall-filter"]));
      console.info(`按单元文件的设置运行：${sandbox.applied.join(" ")}\n没有 systemd 就用不上：${sandbox.needsSystemd.join(" ")}`);
      server = root.spawnIsolated("sh", ["-c", sandbox.script]);
      let complaints = "";
      server.stderr?.on("data", (chunk: Buffer) => (complaints += chunk.toString()));
      port = await new Promise<number>((done, fail) => {
        server.once("exit", (code) => fail(new Error(`lanxi-server stopped (${code}): ${complaints}`)));
        if (server.stdout) {
          createInterface({ input: server.stdout }).on("line", (line) => {
            const listening = /正在监听 https:\/\/127\.0\.0\.1:(\d+)$/.exec(line);
            if (listening?.[1]) done(Number(listening[1]));
          });
        }
      });

      // The same process (the script ends in exec), seen from outside.
      const status = readFileSync(`/proc/${server.pid}/status`, "utf8");
      const uid = root.run("id", ["-u", "lanxi-server"]).trim();
      expect(status).toMatch(new RegExp(`^Uid:\\s+${uid}\\s+${uid}\\s+${uid}\\s+${uid}$`, "m"));
      expect(status).toMatch(/^CapBnd:\s+0+$/m);
      expect(status).toMatch(/^NoNewPrivs:\s+1$/m);
      expect(status).toMatch(/^Seccomp:\s+2$/m);
      const mounts = readFileSync(`/proc/${server.pid}/mountinfo`, "utf8").split("\n");
      expect(mounts.find((line) => line.split(" ")[4] === "/")).toMatch(/ ro[, ]/);
      ca = root.run("cat", [snakeoil.certificate]);
    });

    const send = (method: string, path: string, headers: Record<string, string> = {}, body = "") =>
      new Promise<{ status: number | undefined; body: string }>((done, fail) => {
        // The snakeoil certificate names the machine, not 127.0.0.1: it is trusted as itself.
        request({ host: "127.0.0.1", port, path, method, headers, ca, checkServerIdentity: () => undefined }, (response) => {
          let text = "";
          response.on("data", (chunk: Buffer) => (text += chunk.toString()));
          response.on("end", () => done({ status: response.statusCode, body: text }));
        })
          .on("error", fail)
          .end(body);
      });

    test("takes a backup and gives it back, storing it as its user under the unit's umask", async () => {
      const token = /^backup (\S+)$/m.exec(root.run("cat", ["/etc/lanxi-server/tokens.txt"]))?.[1] ?? "";
      const backup = JSON.stringify({ format: "lanxi-kb", version: 1, records: [{ content: "鸟从东南飞向西北", shu: 7 }] });
      const headers = { "Content-Type": "application/json", "X-Backup-Token": token, "X-Backup-ID": "package-test-1" };
      expect((await send("POST", "/lanxip-backup/upload/v1.1.0/pc", headers, backup)).status).toBe(200);
      expect(await send("GET", "/lanxip-backup/latest/v1.1.0/pc", { "X-Backup-Token": token })).toEqual({ status: 200, body: backup });
      const stored = root.run("find", ["/var/lib/lanxi-server/backup", "-type", "f", "-name", "*.json", "-printf", "%u:%g %m\n"]);
      expect(stored.trim().split("\n")).toEqual(["lanxi-server:lanxi-server 640"]);
    });

    test("serves the editor page from the package's interface folder", async () => {
      expect(await send("GET", "/viewer.html")).toEqual({ status: 200, body: unpackedFile("lanxi-server", "usr/share/lanxi-server/interface/viewer.html") });
    });

    test("stops cleanly on SIGTERM", async () => {
      const ended = new Promise<number | null>((done) => server.once("exit", (code) => done(code)));
      server.kill("SIGTERM");
      expect(await ended).toBe(0);
    });
  });

  test("purging removes the programs and the token file and keeps the backups", () => {
    root.run("dpkg", ["--purge", "lanxi-server", "chengchuan-mingjian"]);
    const left = (path: string) => root.run("sh", ["-c", `test -e "${path}" && echo yes || echo no`]).trim();
    expect([left("/usr/bin/lanxi-server"), left("/usr/bin/chengchuan-mingjian"), left("/etc/lanxi-server/tokens.txt")]).toEqual(["no", "no", "no"]);
    expect(root.run("find", ["/var/lib/lanxi-server/backup", "-type", "f", "-name", "*.json"]).trim()).not.toBe("");
  });
});
