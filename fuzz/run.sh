#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for RUNS inputs; prints the
# inputs, the time and the findings of each. A finding is kept under BUILD/findings
# and fails the run.
#   bash fuzz/run.sh BUILD [RUNS]     (RUNS: 1000000 by default)
set -euo pipefail
build=$1
runs=${2:-1000000}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLANXI_FUZZ=ON -DLANXI_HOST=OFF >/dev/null
cmake --build "$build" --target fuzzers
mkdir -p "$build/findings"
conformance=../shared/testdata/JSONTestSuite/test_parsing
failed=0
for name in json_check_fuzzer request_fuzzer static_path_fuzzer; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  seeds=(fuzz/seeds/${name%_fuzzer})
  [ "$name" = json_check_fuzzer ] && [ -d "$conformance" ] && seeds+=("$conformance")
  log=$build/$name.log
  dict=()
  [ "$name" = json_check_fuzzer ] && dict=(-dict=fuzz/json.dict)
  if "$build/fuzz/$name" -runs="$runs" "${dict[@]}" -artifact_prefix="$build/findings/$name-" "$corpus" "${seeds[@]}" 2>"$log"; then
    outcome="no findings"
  else
    outcome="FINDING (see $build/findings and $log)"
    failed=1
  fi
  echo "$name: $(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | sed -E 's/Done ([0-9]+) runs in ([0-9]+) second/\1 inputs in \2 s/' || echo "stopped"), corpus $(find "$corpus" -type f | wc -l) inputs, $outcome"
done
# The self-test: each planted copy of the JSON checker must be caught by the oracle,
# from the project's own seeds alone (not the conformance suite, which holds the
# answers), on an input that the real checker passes; at least 200,000 inputs, a few seconds.
planted_runs=$((runs > 200000 ? runs : 200000))
for planted in "$build"/fuzz/json_check_fuzzer_*; do
  name=$(basename "$planted")
  corpus=$build/corpus/$name
  found=$build/planted/$name
  rm -rf "$corpus" "$found" && mkdir -p "$corpus" "$found"
  log=$build/$name.log
  if "$planted" -runs="$planted_runs" -seed=1 -dict=fuzz/json.dict -artifact_prefix="$found/" "$corpus" fuzz/seeds/json_check 2>"$log"; then
    echo "$name: NOT CAUGHT in $planted_runs inputs (see $log)"
    failed=1
  elif ! "$build/fuzz/json_check_fuzzer" "$found"/* 2>>"$log"; then
    echo "$name: its finding is one of the real checker too (see $log)"
    failed=1
  else
    echo "$name: caught after $(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#') inputs"
  fi
done
exit $failed
