#!/usr/bin/env bash
# The bench report: each figure with its baseline from the same run and their
# ratio. The store's save against the disk floor and JSON validation throughput;
# one change from the page in the desktop host against the disk floor; the first
# frame of the host as its window drew it (an empty notebook, 5,000 and 20,000
# records) and its memory against a bare WebKitGTK window and against the host
# with an empty notebook, in interleaved rounds; a keystroke to its painted
# frame with 20,000 records in the host and in Chromium against a bare focused
# field, in interleaved rounds; the export and the search against their baselines.
#   bash bench/run.sh build/host    (make bench builds what it needs and runs it)
set -euo pipefail
build=${1:-build/host}
runs=${RUNS:-7}

on_display() { xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$@" 2>/dev/null; }

echo "== save_store against write + fsync + rename + directory sync (same disk) =="
"$build/bench/store_bench" --benchmark_filter=Json | grep -E "ratio|BM_"

echo "== one change of a 5 MB notebook from the page, in the desktop host, against the disk floor =="
LANXI_HOST_BUILD=$build/host on_display node bench/desktopSave.mjs | grep -E "^(save|  )"

# The memory in kB of a program's own processes (the process and all its descendants:
# the web and network processes): "<PSS> <private dirty>". Other programs move PSS
# (they share the libraries and the font files) and even private clean pages (a
# file page is private only while no one else maps it); the dirty private pages
# are what the program itself wrote, which nothing else moves.
memory_of() {
  local pids=$1 next all=$1 pss=0 private=0 p
  while next=$(for p in $pids; do pgrep -P "$p"; done) && [[ -n $next ]]; do
    all="$all $next"
    pids=$next
  done
  for p in $all; do
    read -r a b < <(awk '/^Pss:/ {pss = $2} /^Private_Dirty:/ {private += $2} END {print pss + 0, private + 0}' \
      "/proc/$p/smaps_rollup" 2>/dev/null || echo "0 0")
    pss=$((pss + a))
    private=$((private + b))
  done
  echo "$pss $private"
}

# One start with data home $1: prints "<ms from process start to the first frame as
# the window drew it> <PSS kB> <private dirty kB> once settled". Settled: at least 3 s after
# that frame (the backup is scheduled 3 s after start), then until two PSS readings
# half a second apart differ by less than 1 %.
measure() {
  local start pid painted memory previous=0 home=$1
  shift
  start=$(date +%s%3N)
  XDG_DATA_HOME=$home WEBKIT_DISABLE_DMABUF_RENDERER=1 "$@" > "$home/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 400); do grep -q first-frame-at-ms "$home/out" && break; sleep 0.025; done
  painted=$(awk '/first-frame-at-ms/ {print $2; exit}' "$home/out")
  sleep 3
  for _ in $(seq 20); do
    memory=$(memory_of "$pid")
    ((previous > 0 && ${memory% *} * 100 > previous * 99 && ${memory% *} * 100 < previous * 101)) && break
    previous=${memory% *}
    sleep 0.5
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$home/out"
  echo "$((painted - start)) $memory"
}

# A used profile for each program and notebook: the first start of a profile (which
# seeds the notebook) is left out. With a record count, the profile starts with a
# store.json of that many records; the empty notebook has the built-in records its
# first start seeded taken out again.
prepare() {
  local label=$1 records=$2 home
  shift 2
  home=$(mktemp -d)
  if ((records > 0)); then node bench/storeFile.mjs "$records" "$home/com.chengchuan.mingjian/store.json" >/dev/null; fi
  measure "$home" "$@" >/dev/null
  if [[ $label == host-empty ]]; then node bench/storeFile.mjs 0 "$home/com.chengchuan.mingjian/store.json" >/dev/null; fi
  echo "$home"
}

# Every round starts each of the four once, in an order that turns round by round,
# and prints "<round> <label> <ms> <PSS kB> <private dirty kB>" for each.
rounds() {
  local -A homes programs
  local labels=(bare host-empty host-5000 host-20000) round at label
  programs=([bare]=$build/bench/bare_webview [host-empty]=$build/host/chengchuan-mingjian-bench
    [host-5000]=$build/host/chengchuan-mingjian-bench [host-20000]=$build/host/chengchuan-mingjian-bench)
  homes[bare]=$(prepare bare 0 "${programs[bare]}")
  homes[host-empty]=$(prepare host-empty 0 "${programs[host-empty]}")
  homes[host-5000]=$(prepare host-5000 5000 "${programs[host-5000]}")
  homes[host-20000]=$(prepare host-20000 20000 "${programs[host-20000]}")
  for round in $(seq "$runs"); do
    for at in 0 1 2 3; do
      label=${labels[$(((at + round) % 4))]}
      echo "$round $label $(measure "${homes[$label]}" "${programs[$label]}")"
    done
  done
  for label in "${labels[@]}"; do rm -rf "${homes[$label]}"; done
}

echo "== process start to the first frame as the window drew it, and memory once settled =="
echo "   ($runs rounds under Xvfb, each starting every program once on a used profile, in turns; ratios paired"
echo "   within each round: median (min–max). The host's notebooks also hold the 1,189 built-in records; its"
echo "   frame is the workspace with its table's first page of rows, the bare window's a heading and a"
echo "   paragraph in the same faces; the empty notebook, with no records at all, is what the page costs."
echo "   Memory: PSS and private dirty memory of the program's own processes)"
figures=$(xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c "
  $(declare -f memory_of measure prepare rounds); runs=$runs; build=$build
  rounds" 2>/dev/null)
echo "$figures" > "${FIGURES_OUT:-/dev/null}"
echo "$figures" | awk '
  function sorted(list, n,    i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t } }
  function spread(name,    n, i, list) {
    n = 0; for (i = 1; i <= rounds; i++) if ((name, i) in ratio) list[++n] = ratio[name, i]
    sorted(list, n); return sprintf("%.2f (%.2f–%.2f)", list[int((n + 1) / 2)], list[1], list[n])
  }
  function middle(label, column,    n, i, list) {
    n = 0; for (i = 1; i <= rounds; i++) list[++n] = value[label, column, i]
    sorted(list, n); return list[int((n + 1) / 2)]
  }
  function pair(name, top, bottom, column, target,    i, text) {
    for (i = 1; i <= rounds; i++) ratio[name, i] = value[top, column, i] / value[bottom, column, i]
    text = spread(name)
    printf "  %s: %s%s\n", name, text, target == "" ? "" : sprintf(" (target ≤ %.2f: %s)", target, text + 0 <= target ? "met" : "not met")
  }
  $1 ~ /^[0-9]+$/ && NF == 5 { value[$2, "ms", $1] = $3; value[$2, "pss", $1] = $4; value[$2, "private", $1] = $5; if ($1 + 0 > rounds) rounds = $1 + 0 }
  END {
    split("bare host-empty host-5000 host-20000", labels, " ")
    for (l = 1; l <= 4; l++) printf "%s: first frame %d ms, PSS %.1f MiB, private dirty %.1f MiB (medians)\n", labels[l], middle(labels[l], "ms"), middle(labels[l], "pss") / 1024, middle(labels[l], "private") / 1024
    pair("first frame, empty notebook / bare window", "host-empty", "bare", "ms", 1.30)
    pair("first frame, 5,000 records / empty notebook", "host-5000", "host-empty", "ms", 1.10)
    pair("first frame, 20,000 records / empty notebook", "host-20000", "host-empty", "ms", 1.25)
    pair("PSS, empty notebook / bare window", "host-empty", "bare", "pss", 1.15)
    pair("PSS, 5,000 records / empty notebook", "host-5000", "host-empty", "pss", 1.15)
    pair("private dirty memory, empty notebook / bare window", "host-empty", "bare", "private", "")
    pair("private dirty memory, 5,000 records / empty notebook", "host-5000", "host-empty", "private", "")
  }'

echo "== a keystroke to its painted frame with 20,000 records, against a bare focused field in the same web view =="
LANXI_HOST_BUILD=$build/host on_display node bench/keystrokes.mjs | grep -E "^(desktop host|Chromium|  )"

echo "== the record layer: export against the document alone, search against its budget =="
LANXI_HOST_BUILD=$build/host on_display node bench/recordFigures.mjs | grep -E "^(export|search)"

echo "== the host's memory after a 100 MB save followed by a small one =="
LANXI_HOST_BUILD=$build/host on_display node bench/hostMemory.mjs | grep -E "^(host|  )"
