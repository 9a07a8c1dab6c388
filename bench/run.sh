#!/usr/bin/env bash
# Prints the host's benchmark figures: save cost against its floor, validation
# throughput, and start-up time and memory against a bare WebKitGTK window.
#   bash bench/run.sh build/host
set -euo pipefail
build=${1:-build/host}
runs=${RUNS:-7}

echo "== save_store against write + fsync + rename + directory sync (same disk) =="
"$build/bench/store_bench" --benchmark_filter=Json | grep -E "ratio|BM_"

# One start with data home $1: prints "<ms to load event> <PSS kB of the process and its children>".
measure() {
  local start pid loaded pss=0 home=$1
  shift
  start=$(date +%s%3N)
  XDG_DATA_HOME=$home WEBKIT_DISABLE_DMABUF_RENDERER=1 "$@" > "$home/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 200); do grep -q loaded-at-ms "$home/out" && break; sleep 0.05; done
  loaded=$(awk '/loaded-at-ms/ {print $2; exit}' "$home/out")
  sleep 2  # let the web process settle before reading its memory
  for p in $pid $(pgrep -P "$pid" || true); do
    pss=$((pss + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$home/out"
  echo "$((loaded - start)) $pss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# A typical start: the first start of a profile (which seeds the notebook) is left out.
startup() {
  local label=$1 home results
  shift
  home=$(mktemp -d)
  measure "$home" "$@" >/dev/null
  results=$(for _ in $(seq "$runs"); do measure "$home" "$@"; done)
  rm -rf "$home"
  echo "$label $(echo "$results" | awk '{print $1}' | median) $(echo "$results" | awk '{print $2}' | median)"
}

echo "== start to load event and memory (median of $runs starts of a used profile, under Xvfb) =="
figures=$(xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c "
  $(declare -f measure median startup); runs=$runs
  startup bare $build/bench/bare_webview
  startup host $build/host/chengchuan-mingjian-bench" 2>/dev/null)
echo "$figures" | awk '
  $1 != "bare" && $1 != "host" { next }
  { ms[$1]=$2; pss[$1]=$3; printf "%s: load event %d ms, PSS %.0f MB\n", $1, $2, $3/1024 }
  END { printf "ratio host/bare: start %.2f, memory %.2f\n", ms["host"]/ms["bare"], pss["host"]/pss["bare"] }'
