#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, ASan + UBSan, in build-fuzz/) and runs each
# for SECONDS (default 60), from a scratch copy of its seeds in tests/fuzz/corpus/<name>/: the
# repository never gets new corpus files. Prints each target's executions per second and its
# coverage (cov: and ft: of libFuzzer's last line). Exits non-zero when any target crashes,
# leaks, runs out of memory or times out; the input that did it is kept under
# <build>/fuzz-artifacts/ and its path printed.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      (default: every target)
#
# KORVALEN_FUZZ_BUILD=DIR uses a build folder configured with -DKORVALEN_FUZZ=ON already (CI's
# sanitized build is one) instead of making build-fuzz/. KORVALEN_FUZZ_JOBS=N runs N targets at
# a time (default: the number of cores); each target is one process on one core.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds="${1:-60}"
shift || true

build="${KORVALEN_FUZZ_BUILD:-build-fuzz}"
if [ -z "${KORVALEN_FUZZ_BUILD:-}" ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DKORVALEN_FUZZ=ON \
        -DKORVALEN_BUILD_TESTS=OFF -DKORVALEN_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target korvalen_fuzzers

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets <"$build/fuzz-targets.txt"
fi
jobs="${KORVALEN_FUZZ_JOBS:-$(nproc)}"

# In memory where the machine offers it: the file harnesses write a file for every input.
scratch_base="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/korvalen-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
case "$build" in
/*) artifacts="$build/fuzz-artifacts" ;;
*) artifacts="$root/$build/fuzz-artifacts" ;;
esac
mkdir -p "$artifacts"

# Leaks count as faults; undefined behaviour ends the run where it happens.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target: its own corpus copy, scratch folder (the harnesses' written files) and log; its
# exit status goes into a file beside the log.
run_target() {
    local name="$1"
    local corpus="$scratch/corpus-$name" log="$scratch/$name.log" status=0
    mkdir -p "$corpus" "$artifacts/$name" "$scratch/tmp-$name"
    if [ -d "tests/fuzz/corpus/$name" ]; then
        cp -r "tests/fuzz/corpus/$name/." "$corpus/"
    fi
    # A slow, shared machine: one input may take seconds before it counts as hung.
    TMPDIR="$scratch/tmp-$name" "$build/tests/fuzz/fuzz_$name" "$corpus" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name/" >"$log" 2>&1 || status=$?
    echo "$status" >"$scratch/$name.status"
}

running=0
for name in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$name" &
    running=$((running + 1))
done
wait

failed=()
printf '%-16s %10s %8s %8s %8s  %s\n' target exec/s cov ft corpus result
for name in "${targets[@]}"; do
    log="$scratch/$name.log"
    status=$(cat "$scratch/$name.status" 2>/dev/null || echo 1)
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    units=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        result=ok
    else
        result="FAILED (exit $status)"
        failed+=("$name")
    fi
    printf '%-16s %10s %8s %8s %8s  %s\n' "$name" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
        "${units:-?}" "$result"
    if [ "$status" -ne 0 ]; then
        echo "---- $name: the end of libFuzzer's output"
        grep -vE '^#[0-9]+ ' "$log" | tail -n 40
        grep -E 'Test unit written to|artifact_prefix' "$log" | sed 's/^/---- /' || true
        echo "---- reproduce: $build/tests/fuzz/fuzz_$name <that file>"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}"
    exit 1
fi
echo "every fuzz target ran ${seconds} s without a fault"
