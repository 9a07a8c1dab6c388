#!/usr/bin/env bash
# Runs the durability proofs and prints their figures: the kill -9 loops over the
# store's and the server's saves, the store's system-call fault matrix, the store's
# crash states (with the self-test over wrong savers that it must catch) and the
# data folder's lock between two processes.
#   bash reliability/run.sh HOST_BUILD SERVER_BUILD [KILLS]     (KILLS: 1000 by default)
set -euo pipefail
host=$1
server=$2
kills=${3:-1000}
export LANXI_RELIABILITY_DIR=${LANXI_RELIABILITY_DIR:-$(dirname "$host")/reliability-data}
cmake --build "$host" --target reliability_tools
cmake --build "$server" --target reliability_tools
start=$(date +%s)
"$host/reliability/store_kill_loop" "$kills"
"$host/reliability/store_fault_matrix"
"$host/reliability/store_crash_states"
"$host/reliability/store_crash_states" self-test
"$server/reliability/server_kill_loop" "$kills"
echo "reliability: every check held, in $(($(date +%s) - start)) s"
