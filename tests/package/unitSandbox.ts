/**
 * A service unit's sandbox, applied without systemd: what this machine can give the
 * process itself (its user, capabilities, a mount namespace built as the unit asks, and
 * its system-call allow-list with the rules on memory mappings and address families as a
 * seccomp filter through python3-seccomp), and the names of the settings that only
 * systemd can apply here (its other rules on calls' arguments, and what it does beside).
 *
 * @example
 *   const sandbox = unitSandbox(readFileSync("lanxi-server.service", "utf8"), execFileSync("systemd-analyze", ["syscall-filter"], { encoding: "utf8" }));
 *   spawn("unshare", ["--mount", "--uts", "--propagation", "private", "--", "chroot", root, "sh", "-c", sandbox.script]);
 *   sandbox.needsSystemd; // ["RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX", …]
 */
export interface UnitSandbox {
  /** A shell script for root in fresh mount and UTS namespaces, ending in the unit's ExecStart. */
  script: string;
  /** The settings applied, as the unit writes them. */
  applied: string[];
  /** The settings this script cannot apply without systemd, as the unit writes them. */
  needsSystemd: string[];
}

/** The [Service] settings of a unit, in order (a repeated key keeps each line). */
export function serviceSettings(unit: string): [string, string][] {
  const section = /^\[Service\]\n([\s\S]*?)(?=^\[|(?![\s\S]))/m.exec(unit)?.[1] ?? "";
  return section
    .split("\n")
    .filter((line) => line.trim() && !line.startsWith("#"))
    .map((line) => line.split(/=(.*)/s, 2) as [string, string]);
}

// What each setting becomes here. A setting that is in none of these tables fails the
// test: a new line in the unit must be applied here or named as systemd's.
const mounts: Record<string, (value: string, settings: Map<string, string>) => string[]> = {
  PrivateTmp: () => ["mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /tmp", "mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /var/tmp"],
  ProtectHome: () => ["for home in /home /root /run/user; do [ ! -d $home ] || mount -t tmpfs -o ro,mode=000 tmpfs $home; done"],
  // A /dev of the pseudo-devices alone, as systemd makes it.
  PrivateDevices: () => [
    "umount -l /dev",
    "mount -t tmpfs -o mode=755,nosuid,noexec tmpfs /dev",
    ...[
      ["null", 1, 3],
      ["zero", 1, 5],
      ["full", 1, 7],
      ["random", 1, 8],
      ["urandom", 1, 9],
      ["tty", 5, 0],
    ].map(([name, major, minor]) => `mknod -m 666 /dev/${name} c ${major} ${minor}`),
    "mkdir /dev/shm /dev/pts && mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /dev/shm",
  ],
  // Its own /proc, in which other processes and the kernel's files are absent.
  ProtectProc: (value, settings) => [
    `umount -l /proc && mount -t proc -o nosuid,nodev,noexec,hidepid=${value}${settings.get("ProcSubset") === "pid" ? ",subset=pid" : ""} proc /proc`,
  ],
  ProcSubset: () => [],
  // A read-only /sys, with the control groups left out of it.
  ProtectKernelTunables: () => ["umount -l /sys && mount -t sysfs -o ro,nosuid,nodev,noexec sysfs /sys"],
  ProtectControlGroups: () => [],
  StateDirectory: (value, settings) => [
    `install -d -o ${settings.get("User")} -g ${settings.get("Group")} -m ${settings.get("StateDirectoryMode") ?? "0755"} /var/lib/${value}`,
    `mount --bind /var/lib/${value} /var/lib/${value}`,
  ],
  StateDirectoryMode: () => [],
  // Last: everything but the mounts made above becomes read-only.
  ProtectSystem: (value) => {
    if (value !== "strict") throw new Error(`ProtectSystem=${value}: only strict is applied here`);
    return ["mount -o remount,bind,ro /"];
  },
  // The namespaces this script runs in.
  PrivateMounts: () => [],
  ProtectHostname: () => [],
};
const credentials: Record<string, (value: string) => string[]> = {
  User: (value) => [`--reuid=${value}`],
  Group: (value) => [`--regid=${value}`],
  SupplementaryGroups: (value) => [`--groups=${value.split(/\s+/).join(",")}`],
  NoNewPrivileges: () => ["--no-new-privs"],
  CapabilityBoundingSet: (value) => {
    if (value !== "") throw new Error(`CapabilityBoundingSet=${value}: only the empty set is applied here`);
    return ["--bounding-set=-all", "--inh-caps=-all"];
  },
};
// The service manager's own work: starting, restarting and stopping the process.
const managerOnly = new Set(["Type", "ExecStart", "Restart", "RestartSec", "TimeoutStopSec"]);
// systemd's seccomp rules on arguments, and what it does beside them, not applied here.
const systemdOnly = new Set([
  "RestrictNamespaces",
  "RestrictRealtime",
  "RestrictSUIDSGID",
  "LockPersonality",
  "ProtectKernelModules",
  "ProtectKernelLogs",
  "ProtectClock",
  "RemoveIPC",
]);

/**
 * The system calls of a `systemd-analyze syscall-filter` group, its nested groups expanded.
 *
 * @example
 *   syscallsOf("@sync", "@sync\n    # Synchronize files and memory to storage\n    fsync\n    sync\n") // ["fsync", "sync"]
 */
export function syscallsOf(group: string, groups: string): string[] {
  const members = new Map<string, string[]>();
  let current: string[] = [];
  for (const line of groups.split("\n")) {
    if (line.startsWith("@")) members.set(line.trim(), (current = []));
    else if (/^\s+[^#\s]/.test(line)) current.push(line.trim());
  }
  const expand = (name: string): string[] => {
    const listed = members.get(name);
    if (!listed) throw new Error(`no system-call group ${name}`);
    return listed.flatMap((member) => (member.startsWith("@") ? expand(member) : [member]));
  };
  return [...new Set(expand(group))];
}

/** A call allowed only for some values of one argument (under a mask), refused with an errno for the others. */
interface ArgumentRule {
  call: string;
  arg: number;
  mask?: number;
  allow: number[];
  deny: number[];
  /** Refused too: every value above this one. */
  denyAbove?: number;
  errno: number;
}

// systemd's rules on arguments that this filter gives as well, as systemd writes them.
const argumentRules: Record<string, (value: string) => ArgumentRule[]> = {
  // No mapping both writable and executable, no mapping made executable later.
  MemoryDenyWriteExecute: () => [
    { call: "mmap", arg: 2, mask: 6, allow: [0, 2, 4], deny: [6], errno: 1 },
    ...["mprotect", "pkey_mprotect"].map((call) => ({ call, arg: 2, mask: 4, allow: [0], deny: [4], errno: 1 })),
    { call: "shmat", arg: 2, mask: 0o100000, allow: [0], deny: [0o100000], errno: 1 },
  ],
  // socket() of the listed families only; EAFNOSUPPORT for the others.
  RestrictAddressFamilies: (value) => {
    const numbers: Record<string, number> = { AF_UNIX: 1, AF_INET: 2, AF_INET6: 10 };
    const allow = value.split(/\s+/).map((family) => {
      const number = numbers[family];
      if (number === undefined) throw new Error(`RestrictAddressFamilies: ${family} is not known here`);
      return number;
    });
    const highest = Math.max(...allow);
    const deny = [...Array(highest).keys()].filter((family) => !allow.includes(family));
    return [{ call: "socket", arg: 0, allow, deny, denyAbove: highest, errno: 97 }];
  },
};

// Loads the allow-list and the argument rules as a seccomp filter for this architecture
// alone, then runs the command: a call outside the list, or one of another architecture,
// kills the process, as systemd's SystemCallFilter= and SystemCallArchitectures=native do.
// A call with argument rules gets no plain allowance, which would outrank them.
const seccompExec = `import json, os, sys, seccomp
policy, command = json.loads(sys.argv[1]), sys.argv[2:]
rules = seccomp.SyscallFilter(seccomp.KILL_PROCESS)
def add(action, call, *args):
    try:
        rules.add_rule(action, call, *args)
    except (RuntimeError, ValueError):
        pass  # not a system call of this architecture
guarded = {rule["call"] for rule in policy["arguments"]}
for call in policy["allow"]:
    if call not in guarded:
        add(seccomp.ALLOW, call)
for rule in policy["arguments"]:
    if rule["call"] not in policy["allow"]:
        continue
    def arg(value, rule=rule):
        if "mask" in rule:
            return seccomp.Arg(rule["arg"], seccomp.MASKED_EQ, rule["mask"], value)
        return seccomp.Arg(rule["arg"], seccomp.EQ, value)
    for value in rule["allow"]:
        add(seccomp.ALLOW, rule["call"], arg(value))
    for value in rule["deny"]:
        add(seccomp.ERRNO(rule["errno"]), rule["call"], arg(value))
    if "denyAbove" in rule:
        add(seccomp.ERRNO(rule["errno"]), rule["call"], seccomp.Arg(rule["arg"], seccomp.GT, rule["denyAbove"]))
rules.load()
os.execv(command[0], command)`;

export function unitSandbox(unit: string, syscallGroups: string): UnitSandbox {
  const settings = serviceSettings(unit);
  const values = new Map(settings);
  const applied: string[] = [];
  const needsSystemd: string[] = [];
  const mountLines: string[] = [];
  let lastMount: string[] = [];
  const setpriv: string[] = [];
  let umask: string | undefined;
  const allowedCalls: string[] = [];
  const guards: ArgumentRule[] = [];
  for (const [key, value] of settings) {
    const line = `${key}=${value}`;
    if (key in mounts) {
      const lines = mounts[key]?.(value, values) ?? [];
      if (key === "ProtectSystem") lastMount = lines;
      else mountLines.push(...lines);
      applied.push(line);
    } else if (key in credentials) {
      setpriv.push(...(credentials[key]?.(value) ?? []));
      applied.push(line);
    } else if (key === "SystemCallFilter") {
      if (value.startsWith("~")) throw new Error(`${line}: only allow-lists are applied here`);
      allowedCalls.push(...value.split(/\s+/).flatMap((name) => (name.startsWith("@") ? syscallsOf(name, syscallGroups) : [name])));
      applied.push(line);
    } else if (key === "SystemCallArchitectures") {
      if (value !== "native") throw new Error(`${line}: only native is applied here`);
      applied.push(line);
    } else if (key in argumentRules) {
      guards.push(...(argumentRules[key]?.(value) ?? []));
      applied.push(line);
    } else if (key === "UMask") {
      umask = value;
      applied.push(line);
    } else if (systemdOnly.has(key)) {
      needsSystemd.push(line);
    } else if (!managerOnly.has(key)) {
      throw new Error(`${line}: the package test neither applies it nor knows it as systemd's`);
    }
  }
  const execStart = values.get("ExecStart");
  if (!execStart) throw new Error("the unit has no ExecStart");
  // The filter last, as systemd loads it: after the credentials are set.
  if (guards.length && !allowedCalls.length) throw new Error("argument rules are applied here only with a SystemCallFilter= allow-list");
  const filter = allowedCalls.length ? `/usr/bin/python3 -c '${seccompExec}' '${JSON.stringify({ allow: allowedCalls, arguments: guards })}' ` : "";
  const script = [
    "set -e",
    ...mountLines,
    ...lastMount,
    ...(umask ? [`umask ${umask}`] : []),
    `exec setpriv ${setpriv.join(" ")} -- ${filter}${execStart}`,
  ].join("\n");
  return { script, applied, needsSystemd };
}
