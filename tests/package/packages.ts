import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const packages = resolve(process.env.LANXI_PACKAGES ?? "build/packages");

/** The packages' version: the newest entry of their Debian changelog, e.g. "1.1.0-1". */
export const debianVersion = /^\S+ \(([^)]+)\)/.exec(readFileSync(resolve(import.meta.dirname, "../../packaging/changelog"), "utf8"))?.[1] ?? "";

/** The package file of this version (`make package` makes both). */
export function packageFile(name: string): string {
  const file = join(packages, `${name}_${debianVersion}_amd64.deb`);
  if (!existsSync(file)) throw new Error(`${file} is missing: run make package`);
  return file;
}

export function control(file: string, field: string): string {
  return execFileSync("dpkg-deb", ["--field", file, field], { encoding: "utf8" }).trim();
}

/** The package unpacked as dpkg would lay it out, in a scratch root of its own. */
export function unpack(file: string): string {
  const root = mkdtempSync(join(tmpdir(), "lanxi-package-"));
  execFileSync("dpkg-deb", ["-x", file, root]);
  return root;
}

/** One file's text as the package holds it. */
export function unpackedFile(name: string, path: string): string {
  return execFileSync("sh", ["-c", `dpkg-deb --fsys-tarfile "$0" | tar -xOf - "./$1"`, packageFile(name), path], { encoding: "utf8", maxBuffer: 1 << 26 });
}
