#!/usr/bin/env bash
# Builds the program in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=OFF >/dev/null
cmake --build build/release --target engine_demo
exec build/release/tools/engine_demo build/release/engine_demo.dud
