import { randomBytes } from "node:crypto";
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startLanxiServer, type LanxiServer } from "../fixtures/lanxiServer";
import { bundleModule } from "./bundle";
import { waitForText } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

function storedBackups(folder: string): string[] {
  const walk = (path: string): string[] =>
    statSync(path).isDirectory() ? readdirSync(path).flatMap((name) => walk(join(path, name))) : path.endsWith(".json") ? [path] : [];
  return walk(join(folder, "data", "backup"));
}

describe("the backup through the desktop host's HTTP client", () => {
  const token = `lanxibk-${randomBytes(16).toString("hex")}`;
  let server: LanxiServer;
  let host: HostSession;
  let probe: string;
  let base: string;

  beforeAll(async () => {
    server = await startLanxiServer({ tokens: [`backup ${token}`], tls: true, config: { backup: { enabled: true, base_path: "/lanxip-backup" } } });
    base = `https://127.0.0.1:${server.port}/lanxip-backup`;
    probe = await bundleModule("tests/desktop/backupProbe.ts", "lanxiBackupProbe");
    // The test build's own settings: its allow-list names the loopback server, and it trusts the test certificate.
    host = await startHost({ env: { LANXI_TEST_BACKUP_BASE_URL: base, LANXI_TEST_CA_FILE: join(server.folder, "tls", "dev-cert.pem") } });
  });
  afterAll(async () => {
    await host?.close();
    await server?.stop();
  });

  test("one upload lands on the server", async () => {
    expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
    const result = await host.run<{ ok: boolean; records?: number; reason?: string }>(
      `const [base, token, done] = arguments; ${probe} lanxiBackupProbe.upload(base, token).then(done, (error) => done({ ok: false, reason: String(error) }));`,
      base,
      token,
    );
    expect(result).toMatchObject({ ok: true });
    expect(result.records).toBeGreaterThan(0);
    expect(storedBackups(server.folder)).toHaveLength(1);
  });

  test("a URL outside the backup base is refused by the host", async () => {
    const outside = `https://127.0.0.1:${server.port}/elsewhere`;
    const answer = await host.run<string>(`const [url, done] = arguments; ${probe} lanxiBackupProbe.get(url).then(done);`, outside);
    expect(answer).toBe(`不允许访问该地址：${outside}`);
  });
});
