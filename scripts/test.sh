#!/usr/bin/env bash
# Set up a fresh Debian 12 machine, build everything with warnings as errors and run every test
# headless (those against a PostgreSQL server, label "store", run in the extra checks).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
started=$(date +%s)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON
cmake --build build
echo "== build done in $(($(date +%s) - started)) s"
started=$(date +%s)
export QT_QPA_PLATFORM=offscreen
unset QT_QPA_PLATFORMTHEME
set +e
ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" -LE store \
    --output-junit ctest-results.xml
rc=$?
set -e
echo "== tests done in $(($(date +%s) - started)) s"
# A test that cannot run here (no root, no user namespaces) says why, at the very end.
perl scripts/list-skips.pl build/ctest-results.xml
exit "$rc"
