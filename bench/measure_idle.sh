#!/bin/bash
# The CPU time the program spends on the data-acquisition page, from /proc, under Xvfb:
#
#   bench/measure_idle.sh BUILD_DIR MODE SECONDS RUNS [emulator options...]
#
# MODE "instrument" reads korvalen-instrument-emulator at 1 Hz (the options go to the
# emulator, for example --drift --noise 0.5); MODE "simulation" reads the built-in signals.
# Prints each run's share of a core and their median. Every run has a throwaway HOME, so the
# per-user port store and record folder of the one who runs it stay untouched.
set -euo pipefail
build=$1 mode=$2 seconds=$3 runs=$4
shift 4
results=()
for ((i = 0; i < runs; ++i)); do
    home=$(mktemp -d)
    emulator=
    args=(--settings-dir "$home/settings" --seconds "$seconds")
    HOME=$home "$build/bench/korvalen_idle_run" --write-settings "$home/settings"
    if [[ $mode == instrument ]]; then
        "$build/tools/emulator/korvalen-instrument-emulator" "$@" >"$home/emulator.out" 2>/dev/null &
        emulator=$!
        for ((t = 0; t < 50; ++t)); do [[ -s $home/emulator.out ]] && break; sleep 0.1; done
        mkdir -p "$home/.config/Korvalen"
        printf '[Startup]\nBitRate=9600\nPortNumber=1\n\n[Ports]\nCOM1=%s\n' \
            "$(head -1 "$home/emulator.out")" >"$home/.config/Korvalen/CommPort.conf"
        args+=(--instrument)
    fi
    line=$(HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        "$build/bench/korvalen_idle_run" "${args[@]}" 2>/dev/null | grep '^cpu')
    [[ -n $emulator ]] && kill "$emulator"
    rm -rf "$home"
    echo "$line"
    results+=("$(awk '{print $8}' <<<"$line")")
done
printf '%s\n' "${results[@]}" | sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.3f %% of a core over %d runs\n", m, NR }'
