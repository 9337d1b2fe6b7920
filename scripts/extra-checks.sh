#!/usr/bin/env bash
# The checks CI runs after the README's test command: the screen-reader walk on the program the
# test command built, the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (with LeakSanitizer) in a build folder of its own, the store's tests against a throwaway
# PostgreSQL server, the CSV export read back by LibreOffice Calc, every fuzz target for a short
# run, then the Debian package and its validators. Each step prints how long it took.
#
#   bash scripts/extra-checks.sh [FUZZ_SECONDS]     (default 15 s per fuzz target)
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-15}"

bash scripts/packages.sh --extra

step() {
    echo "== $1"
    step_started=$(date +%s)
}
done_step() {
    echo "== done in $(($(date +%s) - step_started)) s"
}

# The screen-reader walk runs on the program the test command built, beside the sanitized build:
# it mostly waits for Orca's speech, and the build, at a lower priority, leaves the program and
# Orca the time they need.
if [ ! -x build/korvalen ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON >/dev/null
    cmake --build build --target korvalen
fi
walk_log="$(mktemp "${TMPDIR:-/tmp}/korvalen-walk.XXXXXX")"
walk_started=$(date +%s)
bash scripts/orca-walk.sh build/korvalen >"$walk_log" 2>&1 &
walk_pid=$!
trap 'kill "$walk_pid" 2>/dev/null || true' EXIT

# One clang build serves both the suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (with LeakSanitizer) and the fuzz targets: every library carries the fuzzer's coverage hooks,
# and only the harnesses link libFuzzer's main. -O1 with line tables is what the sanitizers'
# reports need, at half the compile time of -O2 -g.
step "sanitized build (clang: ASan + UBSan, with the fuzz targets)"
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DKORVALEN_WERROR=ON \
    -DKORVALEN_SANITIZE=ON -DKORVALEN_FUZZ=ON -DKORVALEN_BUILD_BENCH=OFF >/dev/null
nice -n 10 cmake --build build-asan
done_step

step "the suite under the sanitizers"
export QT_QPA_PLATFORM=offscreen
unset QT_QPA_PLATFORMTHEME
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure --timeout 600 -j "$(nproc)" -LE store
done_step

# pg_virtualenv makes a cluster for this run and drops it afterwards; -t keeps it in a folder of
# its own even as root, so that two runs on one machine never meet. Its server runs as the
# ordinary user "postgres", never as root.
step "the store against a throwaway PostgreSQL server (sanitized build)"
KORVALEN_STORE_TESTS=required pg_virtualenv -t \
    ctest --test-dir build-asan --output-on-failure --timeout 600 -j "$(nproc)" -L store
done_step

step "the CSV export in LibreOffice Calc (en_US, de_DE)"
bash scripts/spreadsheet-check.sh build-asan
done_step

step "fuzz targets, ${fuzz_seconds} s each"
KORVALEN_FUZZ_BUILD=build-asan bash scripts/fuzz.sh "$fuzz_seconds"
done_step

step "the screen-reader walk (Orca, keys only), started with the sanitized build"
walk_rc=0
wait "$walk_pid" || walk_rc=$?
cat "$walk_log"
rm -f "$walk_log"
echo "== the walk took $(($(date +%s) - walk_started)) s in all"
[ "$walk_rc" -eq 0 ] || exit "$walk_rc"
done_step

step "the Debian package and its checks"
bash scripts/package-checks.sh
done_step
