#!/usr/bin/env bash
# Builds and runs every test: once with warnings as errors, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the shared layers' tests
# cross-built for Windows under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

echo "== formatting =="
./scripts/check_format.sh

jobs=$(nproc)

echo "== build and test =="
cmake -S . -B build -DGLIMMORA_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build and test under ASan and UBSan =="
cmake -S . -B build-asan -DGLIMMORA_WERROR=ON -DGLIMMORA_SANITIZE=ON \
  -DGLIMMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Windows build (MinGW-w64), tests under Wine =="
./scripts/test-windows.sh

echo "== fuzzing (30 s a target; scripts/fuzz.sh 600 for a longer run) =="
./scripts/fuzz.sh 30

echo "== all tests passed =="
