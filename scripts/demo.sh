#!/usr/bin/env bash
# Builds the setup and runs it on the bundled demo package and prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target glimmora-setup
echo "glimmora-setup is built as build/glimmora-setup (the demo run is not wired yet)"
