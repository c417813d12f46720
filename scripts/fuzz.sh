#!/usr/bin/env bash
# Runs one fuzz target for a while: scripts/fuzz.sh TARGET SECONDS
# TARGET is sql_text, filter_text, definitions, database_file, report_expression or page_file. The
# engine, with the report and print layers, is built with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in build/fuzz. Fuzzing starts from the target's corpus
# in fuzz/corpus/TARGET and keeps what it finds in build/fuzz/corpus/TARGET; an input that crashes
# is written to build/fuzz/crash-*: add it to fuzz/corpus/TARGET once it is fixed, so that the
# test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -ne 2 ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (TARGET: sql_text, filter_text, definitions," >&2
  echo "  database_file, report_expression, page_file)" >&2
  exit 2
fi
target=$1
seconds=$2
# clang and its libFuzzer runtime come from Debian too.
scripts/setup.sh clang libclang-rt-14-dev
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DZAVRO_FUZZ=ON -DZAVRO_TESTS=OFF >/dev/null
cmake --build build/fuzz --target "fuzz_${target}"
mkdir -p "build/fuzz/corpus/${target}"
exec "build/fuzz/fuzz/fuzz_${target}" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix=build/fuzz/ "build/fuzz/corpus/${target}" "fuzz/corpus/${target}"
