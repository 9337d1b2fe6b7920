#!/usr/bin/env bash
# Set up a fresh Debian 12 machine, build the program and start it in simulation mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
# The same build settings as the test command's, so that either command after the other
# rebuilds nothing.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON
cmake --build build --target korvalen korvalen-instrument-emulator
exec ./build/korvalen "$@"
