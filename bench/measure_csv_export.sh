#!/usr/bin/env bash
# The whole `korvalen --export-csv` on made-up files of 10,000, 100,000 and 1,000,000 records:
# for each, the best wall time of RUNS runs, the input read per second, and the peak resident
# memory (/usr/bin/time). Goals: under 40 MB at any size, at least 250 MB/s at 1M records.
#
#   bash bench/measure_csv_export.sh [BUILD_DIR] [RUNS] [FOLDER]
#
# The files (about 550 MB in all) go to FOLDER (default a temporary folder, removed after).
set -euo pipefail
build="${1:-build}" runs="${2:-5}"
folder="${3:-$(mktemp -d)}"
[[ $# -ge 3 ]] || trap 'rm -rf "$folder"' EXIT
printf '%10s %10s %10s %10s %10s\n' records "input MB" "best s" "MB/s" "peak MB"
for records in 10000 100000 1000000; do
    in="$folder/r$records.4ch"
    [[ -s $in ]] || "$build/bench/korvalen_make_measure_file" "$records" "$in"
    best= peak=0
    for ((i = 0; i < runs; ++i)); do
        report=$(/usr/bin/time -f '%e %M' "$build/korvalen" --export-csv "$in" "$folder/out.csv" 2>&1 >/dev/null | tail -1)
        seconds=${report% *} kilobytes=${report#* }
        if [[ -z $best ]] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
        ((kilobytes > peak)) && peak=$kilobytes
    done
    size=$(stat -c %s "$in")
    awk -v r="$records" -v s="$size" -v t="$best" -v p="$peak" 'BEGIN {
        printf "%10d %10.1f %10.3f %10.0f %10.1f\n", r, s / 1e6, t, (t > 0 ? s / 1e6 / t : 0), p / 1024 }'
done
