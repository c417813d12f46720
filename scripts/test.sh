#!/usr/bin/env bash
# Builds everything with -Werror, AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
# The output ends with CTest's summary and the exit code is CTest's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAVRO_WERROR=ON -DZAVRO_SANITIZE=ON >/dev/null
cmake --build build/test
cd build/test
exec ctest --output-on-failure -j "$(nproc)"
