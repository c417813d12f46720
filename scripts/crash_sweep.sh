#!/usr/bin/env bash
# The long crash sweep: for each of COMMITS different commits, a committing process is killed at
# every one of its writes (clean and torn), size changes and syncs of the database and the journal,
# with and without another process that has the file open and goes on using it; every outcome must
# hold exactly the acknowledged commits. Then the same for COMMITS transactions on a table with
# several indexes, where every index must also list exactly the table's records. The test suite
# runs one commit, and one transaction killed cleanly.
# Usage: scripts/crash_sweep.sh [COMMITS]   (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."
commits=${1:-40}
scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAVRO_WERROR=ON -DZAVRO_SANITIZE=ON >/dev/null
cmake --build build/test --target storage_tests engine_tests
export ZAVRO_CRASH_SEEDS="$commits"
build/test/engine/storage/storage_tests --gtest_filter='CrashPoints.*'
build/test/engine/engine_tests --gtest_filter='TableCrashTest.*'
