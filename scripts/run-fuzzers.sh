#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build for a while: scripts/run-fuzzers.sh BUILD_DIR SECONDS
# Each NAME_fuzzer starts from its stored seeds (tests/fuzz/corpus/NAME) and keeps what
# it finds in BUILD_DIR/corpus/NAME, with the words of tests/fuzz/NAME.dict when there is
# one; a crashing input is written to BUILD_DIR/artifacts/.
# A crash is fixed with a test, and its input added to tests/fuzz/corpus/NAME as a seed.
set -euo pipefail

build=${1:?build directory}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzers=("$build"/tests/fuzz/*_fuzzer)
if [ ! -x "${fuzzers[0]}" ]; then
  echo "run-fuzzers: no fuzzer in $build/tests/fuzz" >&2
  exit 1
fi

# intercept_tls_get_addr=0: see the Makefile's test target. The leak check's suppressions
# are built into every program of the build (cmake/lsan.supp).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzzer)
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  dict=()
  if [ -f "$root/tests/fuzz/$name.dict" ]; then dict=(-dict="$root/tests/fuzz/$name.dict"); fi
  echo "== $name: ${seconds} s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$artifacts" "$corpus" "$root/tests/fuzz/corpus/$name" \
      >"$build/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/$name.log"
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/$name.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzzers: failed: ${failed[*]} (inputs under $build/artifacts/)" >&2
  exit 1
fi
echo "run-fuzzers: ${#fuzzers[@]} fuzzers ran ${seconds} s each without a failure"
