#!/usr/bin/env bash
# Set up a fresh Debian 12 machine, build the program and start it in simulation mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target korvalen korvalen-instrument-emulator
exec ./build/korvalen "$@"
