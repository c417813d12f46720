#!/usr/bin/env bash
# Builds the till in release mode, creates a database with demo data beside the program when there
# is none yet, and starts the till with the given options (--volledig-scherm: full screen). The till
# is a window: without a display it cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display available (DISPLAY and WAYLAND_DISPLAY are both empty)." >&2
  echo "The till is a window on a screen: start it from a graphical session, or under a virtual" >&2
  echo "display such as 'xvfb-run -s \"-screen 0 1280x1024x24\" scripts/run.sh'." >&2
  exit 1
fi
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAVRO_TESTS=OFF >/dev/null
cmake --build build/release --target zavro zavro_database
# The till opens the database beside its program.
database=build/release/till/zavro.dud
if [[ ! -f "$database" ]]; then
  build/release/tools/zavro_database "$database" --demo
fi
exec build/release/till/zavro "$@"
