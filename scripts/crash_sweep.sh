#!/usr/bin/env bash
# The long crash sweep: for each of COMMITS different commits, a committing process is killed at
# every one of its writes (clean and torn), size changes and syncs of the database and the journal,
# with and without another process that has the file open and goes on using it; every outcome must
# hold exactly the acknowledged commits. The test suite runs the same sweep for one commit.
# Usage: scripts/crash_sweep.sh [COMMITS]   (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."
commits=${1:-40}
scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAVRO_WERROR=ON -DZAVRO_SANITIZE=ON >/dev/null
cmake --build build/test --target storage_tests
ZAVRO_CRASH_SEEDS="$commits" exec build/test/engine/storage/storage_tests --gtest_filter='CrashPoints.*'
