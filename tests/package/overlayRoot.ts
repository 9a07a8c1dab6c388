import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

/**
 * This machine's root with a throwaway layer over it, in a mount namespace of its own:
 * what dpkg installs there, and every user, certificate and file its maintainer scripts
 * make, is gone when it is closed. Needs root and the right to make mount namespaces.
 *
 * @example
 *   const root = await overlayRoot();
 *   root.run("dpkg", ["-i", root.copyIn("build/packages/x.deb")]);
 *   await root.close();
 */
export interface OverlayRoot {
  /** Copies a file of this machine into the root's /tmp; answers its path there. */
  copyIn(file: string): string;
  /** Runs a command as root inside, answering its standard output; throws on failure. */
  run(command: string, args: string[], input?: string): string;
  /** Starts a command in further mount and UTS namespaces of its own, chrooted inside. */
  spawnIsolated(command: string, args: string[]): ChildProcess;
  close(): Promise<void>;
}

const layer = `set -e
mount -t tmpfs tmpfs "$0"
mkdir "$0/upper" "$0/work" "$0/root"
mount -t overlay overlay -o lowerdir=/,upperdir="$0/upper",workdir="$0/work" "$0/root"
mount --rbind /dev "$0/root/dev"
mount -t proc proc "$0/root/proc"
mount --rbind /sys "$0/root/sys"
mount -t tmpfs tmpfs "$0/root/run"
mount -t tmpfs tmpfs "$0/root/tmp"
echo ready
exec cat >/dev/null`;

export async function overlayRoot(): Promise<OverlayRoot> {
  const folder = mkdtempSync(join(tmpdir(), "lanxi-overlay-"));
  // The namespace lives as long as its holder, which ends with this process's pipe to it.
  const holder = spawn("unshare", ["--mount", "--propagation", "private", "--", "sh", "-c", layer, folder], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  let complaints = "";
  holder.stderr?.on("data", (chunk: Buffer) => (complaints += chunk.toString()));
  await new Promise<void>((done, fail) => {
    holder.once("exit", (code) => fail(new Error(`no overlay root (${code}): ${complaints}`)));
    if (holder.stdout) createInterface({ input: holder.stdout }).once("line", () => done());
  });
  const root = join(folder, "root");
  const enter = ["--target", String(holder.pid), "--mount", "--"];
  return {
    copyIn(file) {
      const inside = join("/tmp", file.split("/").pop() ?? "file");
      execFileSync("nsenter", [...enter, "cp", file, join(root, inside)]);
      return inside;
    },
    run(command, args, input) {
      return execFileSync("nsenter", [...enter, "chroot", root, command, ...args], { encoding: "utf8", input });
    },
    spawnIsolated(command, args) {
      return spawn("nsenter", [...enter, "unshare", "--mount", "--uts", "--propagation", "private", "--", "chroot", root, command, ...args], {
        stdio: ["ignore", "pipe", "pipe"],
      });
    },
    async close() {
      const ended = new Promise((done) => holder.once("exit", done));
      holder.kill("SIGKILL");
      await ended;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
