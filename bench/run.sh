#!/usr/bin/env bash
# The bench report: each figure with its baseline from the same run and their
# ratio. The store's save against the disk floor and JSON validation throughput;
# one change from the page in the desktop host against the disk floor; the first
# painted frame of the host (5,000 and 20,000 records) and its memory against a
# bare WebKitGTK window and against the host with an empty notebook; the export
# and the search against their baselines.
#   bash bench/run.sh build/host    (make bench builds what it needs and runs it)
set -euo pipefail
build=${1:-build/host}
runs=${RUNS:-7}

on_display() { xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$@" 2>/dev/null; }

echo "== save_store against write + fsync + rename + directory sync (same disk) =="
"$build/bench/store_bench" --benchmark_filter=Json | grep -E "ratio|BM_"

echo "== one change of a 5 MB notebook from the page, in the desktop host, against the disk floor =="
LANXI_HOST_BUILD=$build/host on_display node bench/desktopSave.mjs | grep -E "^(save|  )"

# The PSS in kB of a process and its children (the web and network processes).
pss_of() {
  local total=0
  for p in $1 $(pgrep -P "$1" || true); do
    total=$((total + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# One start with data home $1: prints "<ms from process start to the first painted
# frame> <PSS kB once settled>". Settled: at least 3 s after that frame (the backup
# is scheduled 3 s after start), then until two readings half a second apart
# differ by less than 1 %.
measure() {
  local start pid painted pss previous=0 home=$1
  shift
  start=$(date +%s%3N)
  XDG_DATA_HOME=$home WEBKIT_DISABLE_DMABUF_RENDERER=1 "$@" > "$home/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 400); do grep -q first-frame-at-ms "$home/out" && break; sleep 0.025; done
  painted=$(awk '/first-frame-at-ms/ {print $2; exit}' "$home/out")
  sleep 3
  for _ in $(seq 20); do
    pss=$(pss_of "$pid")
    ((previous > 0 && pss * 100 > previous * 99 && pss * 100 < previous * 101)) && break
    previous=$pss
    sleep 0.5
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$home/out"
  echo "$((painted - start)) $pss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# A typical start: the first start of a profile (which seeds the notebook) is left out.
# With a record count, the profile starts with a store.json of that many records; the
# empty notebook has the built-in records its first start seeded taken out again.
startup() {
  local label=$1 records=$2 home results
  shift 2
  home=$(mktemp -d)
  if ((records > 0)); then node bench/storeFile.mjs "$records" "$home/com.chengchuan.mingjian/store.json"; fi
  measure "$home" "$@" >/dev/null
  if [[ $label == host-empty ]]; then node bench/storeFile.mjs 0 "$home/com.chengchuan.mingjian/store.json"; fi
  results=$(for _ in $(seq "$runs"); do measure "$home" "$@"; done)
  rm -rf "$home"
  echo "$label $(echo "$results" | awk '{print $1}' | median) $(echo "$results" | awk '{print $2}' | median)"
}

echo "== process start to the first painted frame, and memory (PSS of all processes) once settled =="
echo "   (median of $runs starts of a used profile under Xvfb; the host's notebooks also hold the 1,189 built-in records;"
echo "   the host's frame is the workspace with its table's first page of rows, the bare window's a paragraph;"
echo "   the empty notebook's workspace, with no records at all, is what the page costs before any record)"
figures=$(xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c "
  $(declare -f pss_of measure median startup); runs=$runs
  startup bare 0 $build/bench/bare_webview
  startup host-empty 0 $build/host/chengchuan-mingjian-bench
  startup host-5000 5000 $build/host/chengchuan-mingjian-bench
  startup host-20000 20000 $build/host/chengchuan-mingjian-bench" 2>/dev/null)
echo "$figures" | awk '
  $1 == "bare" { bare_ms = $2; bare_pss = $3; printf "bare window: first frame %d ms, PSS %.0f MiB\n", $2, $3 / 1024 }
  $1 == "host-empty" {
    empty_ms = $2; empty_pss = $3
    printf "host, empty notebook: first frame %d ms, ratio %.2f to the bare window; PSS %.0f MiB, ratio %.2f\n", $2, $2 / bare_ms, $3 / 1024, $3 / bare_pss
  }
  $1 ~ /^host-[0-9]/ {
    records = substr($1, 6); target = records == 5000 ? 1.3 : 1.5
    ratio = $2 / bare_ms
    printf "host, %d records: first frame %d ms, ratio %.2f to the bare window (target ≤ %.1f: %s), %.2f to the empty notebook\n", records, $2, ratio, target, ratio <= target ? "met" : "not met", $2 / empty_ms
    if (records == 5000) {
      memory = $3 / bare_pss
      printf "host, %d records: PSS %.0f MiB, ratio %.2f to the bare window (target ≤ 1.2: %s), %.2f to the empty notebook\n", records, $3 / 1024, memory, memory <= 1.2 ? "met" : "not met", $3 / empty_pss
    } else printf "host, %d records: PSS %.0f MiB, ratio %.2f to the empty notebook\n", records, $3 / 1024, $3 / empty_pss
  }'

echo "== the record layer: export against the document alone, search against its budget =="
LANXI_HOST_BUILD=$build/host on_display node bench/recordFigures.mjs | grep -E "^(export|search)"
