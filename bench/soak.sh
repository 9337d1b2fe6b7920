#!/usr/bin/env bash
# A week of automatic recording (one record a second, 604,800 simulated seconds) with the
# report window following it in its text view, on the offscreen platform and a simulated
# clock. An hour is run first to estimate the week; when the week would take more than the
# budget (20 minutes), a day is run instead and its figures are extrapolated to the week.
#
#   bash bench/soak.sh [--week | --day]     (default: choose by the estimate)
#
# Environment: BUILD_DIR (default build), SOAK_BUDGET_MINUTES (default 20).
# The machine may be shared with other builds: the times are noisy.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
budget_minutes=${SOAK_BUDGET_MINUTES:-20}
choice=${1:-}
week=604800
day=86400

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target korvalen_soak_week >/dev/null
soak=$build/bench/korvalen_soak_week

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-soak.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen

# Runs the soak for $1 simulated seconds in a fresh folder; its output goes to $2; more
# options follow.
run() {
    local seconds=$1 out=$2
    shift 2
    rm -rf "$scratch/run" && mkdir "$scratch/run"
    "$soak" --dir "$scratch/run" --seconds "$seconds" "$@" >"$out" 2>"$out.err" || {
        cat "$out" "$out.err" >&2
        echo "soak: the run of $seconds s failed" >&2
        exit 1
    }
}

field() { # the number after "$2" in file $1
    sed -n "s/.*$2 \([0-9.]*\).*/\1/p" "$1" | head -n 1
}

if [ -z "$choice" ]; then
    run 3600 "$scratch/probe.txt"
    probe_ms=$(field "$scratch/probe.txt" "time per record")
    estimate_min=$(awk -v ms="$probe_ms" -v n=$week 'BEGIN { printf "%.1f", ms * n / 60000 }')
    echo "probe: an hour at $probe_ms ms per record; a week would take about $estimate_min min"
    if awk -v e="$estimate_min" -v b="$budget_minutes" 'BEGIN { exit !(e > b) }'; then
        choice=--day
    else
        choice=--week
    fi
fi

if [ "$choice" = --week ]; then
    seconds=$week
    echo "running the week ($week simulated seconds)"
else
    seconds=$day
    echo "a week would take more than $budget_minutes min: running a day ($day simulated" \
        "seconds) and extrapolating"
fi
run $seconds "$scratch/soak.txt"
cat "$scratch/soak.txt"

ms=$(field "$scratch/soak.txt" "time per record")
echo
echo "time per record: $ms ms"
if [ $seconds -ne $week ]; then
    # The pages grow with the records, and so does the rest of the report window's memory
    # (its list views' row tables): both are extrapolated by their growth per record.
    awk -v ms="$ms" -v n=$week '
        /^memory start/ { rest0 = $17 }
        /^memory day/ { records = $6; pages = $12; rest = $17; count = $20 }
        END {
            per_page_rest = (rest - rest0) / (count - 1)
            week_pages = pages / records * n
            week_rest = rest0 + (rest - rest0) / records * n
            printf "extrapolated to a week: %.1f min; report pages %.0f MiB, the rest %.0f MiB" \
                   " (%.1f MiB at the start, %.2f MiB more per list page), resident %.0f MiB\n",
                   ms * n / 60000, week_pages, week_rest, rest0, per_page_rest,
                   week_pages + week_rest
        }' "$scratch/soak.txt"
fi

# The same recording for six simulated hours without the report window: what the recording
# alone does to the memory.
run 21600 "$scratch/alone.txt" --report no
echo
echo "the recording alone, without the report window, for six hours:"
grep -E "^memory|^time per record|^records" "$scratch/alone.txt"
