#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) and runs each for a bounded time.
#
#   scripts/fuzz.sh          30 seconds per target
#   scripts/fuzz.sh 600      ten minutes per target
#
# Fails on the first crash, leak or failed check; the input that caused it is left in
# build-fuzz/artifacts/<target>/. New inputs found along the way go to
# build-fuzz/corpus/<target>/; the seeds in fuzz/corpus/ are only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=$PWD/build-fuzz
compiler=${CXX_FUZZ:-clang++}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build" -j2

export LC_ALL=${LC_ALL:-C.UTF-8}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for target in profile_text list_file resolve; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzzing $target for ${seconds}s =="
  "$build/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" -max_len=4096 -timeout=10 \
    "$corpus" "$PWD/fuzz/corpus/$target"
done
echo "== fuzzing found nothing =="
