#!/usr/bin/env bash
# Builds the Debian package of the till and its tools in release mode: scripts/package.sh
# It is written to build/package/ (zavro_<version>_<architecture>.deb); install it with
# `apt install ./build/package/zavro_*.deb`. The package holds zavro, zavro_database and zavro_sql,
# the till's desktop entry and icon, and depends on the Debian library packages they link against.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) finds the library packages; it needs `file` to recognise the programs.
scripts/setup.sh dpkg-dev file
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=OFF >/dev/null
cmake --build build/package --target zavro zavro_database zavro_sql
cd build/package
cpack -G DEB
ls -1 "$PWD"/zavro_*.deb
