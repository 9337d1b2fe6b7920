#!/usr/bin/env bash
# The real program against a faulty instrument: the emulator answers every request whole,
# silent, short, late, bad-end or garbage at random (--fault random, seeded), the program runs
# in instrument mode under xvfb-run with its acquisition page reading, and after the run it
# reports crashes, open file descriptors at the start and at the end, the CPU use, and whether
# every whole frame the emulator sent reached the readings.
#
#   bash bench/soak-instrument.sh [MINUTES]        (default 10)
#
# How the frames are followed, without changing the program: value 1 of every frame carries
# the emulator's request number (--counter 1), and the emulator logs each request's kind
# (--verbose). The program runs under gdb, whose breakpoint on the link's TransferFinished
# signal prints each transfer's outcome and RawValues[0], the value just decoded into the
# readings. Every request answered whole must show up exactly once as a completed transfer
# carrying its number, and no other number may. A person at the desk is played by
# korvalen_soak_xdriver: it presses OK on the splash, "&Measure >" (Alt+M), closes the
# "Data transmission uncompleted" boxes (each blocks the link until it is closed), and ends
# the program through its exit question.
#
# Needs xvfb-run (xvfb, xauth), gdb and the X11 headers (libx11-dev). Environment: BUILD_DIR
# (default build), SOAK_SEED (default 20260305), SOAK_KEEP (keep the scratch folder). The
# machine may be shared with other builds: the CPU figure is noisy.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
box_title="Four Channel Data Acquisition"

if [ "${1:-}" != --inside ]; then
    minutes=${1:-10}
    for tool in xvfb-run gdb; do
        command -v $tool >/dev/null || { echo "soak: $tool is missing" >&2; exit 2; }
    done
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$build" --target korvalen korvalen-instrument-emulator \
        korvalen_soak_xdriver >/dev/null
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-isoak.XXXXXX")
    if [ -n "${SOAK_KEEP:-}" ]; then
        echo "scratch folder kept: $scratch"
    else
        trap 'rm -rf "$scratch"' EXIT
    fi
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$minutes" "$scratch"
    exit $?
fi

minutes=$2
scratch=$3
seed=${SOAK_SEED:-20260305}
emulator=$build/tools/emulator/korvalen-instrument-emulator
program=$build/korvalen
driver=$build/bench/korvalen_soak_xdriver

# A private per-user store and data folder.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME/Korvalen" "$XDG_DATA_HOME" "$scratch/settings"
install -d -m 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

"$emulator" --fault random --seed "$seed" --counter 1 --verbose \
    >"$scratch/emulator.out" 2>"$scratch/emulator.log" &
emulator_pid=$!
pids+=("$emulator_pid")
for _ in $(seq 50); do
    [ -s "$scratch/emulator.out" ] && break
    sleep 0.1
done
device=$(head -n 1 "$scratch/emulator.out")
printf '[Startup]\nBitRate=9600\nPortNumber=1\n\n[Ports]\nCOM1=%s\n' "$device" \
    >"$XDG_CONFIG_HOME/Korvalen/CommPort.conf"

# Channel 1 "Ca" on sensor 1 and channel 2 "H (pH)", both calibrated: the set-up checks pass.
sep=$'\x0f'
printf '%s\r\n' "[Project Info]" "Project Name=Instrument soak" "Experimentator=Unattended" \
    "[Electrodes Info]" \
    "Channel One=Ca${sep}CA-7${sep}Ag/AgCl${sep}R-1${sep}N/A${sep}1" \
    "Channel Two=H (pH)${sep}PH-3${sep}Ag/AgCl${sep}R-2${sep}N/A${sep}0" \
    "[Calibration Info]" \
    "Channel One=08:15:00 01.Mar.2026${sep}2${sep}0${sep}1;100${sep}10;130" \
    "Channel Two=08:20:00 01.Mar.2026${sep}2${sep}0${sep}4;170${sep}7;0" \
    >"$scratch/settings/FourCh.ini"

cat >"$scratch/gdb.commands" <<'EOF'
set pagination off
set confirm off
set startup-with-shell off
handle SIGPIPE nostop noprint pass
break korvalen::InstrumentLink::TransferFinished
commands
silent
printf "transfer %d %.1f\n", (int)_t1, this->app_.Data.RawValues._M_elems[0]
continue
end
run
info program
bt
EOF
gdb -q -batch -nx -x "$scratch/gdb.commands" \
    --args "$program" --instrument --settings-dir "$scratch/settings" \
    >"$scratch/gdb.out" 2>&1 &
gdb_pid=$!
pids+=("$gdb_pid")

program_pid=""
for _ in $(seq 300); do
    program_pid=$(pgrep -P "$gdb_pid" -x korvalen || true)
    [ -n "$program_pid" ] && break
    sleep 0.1
done
[ -n "$program_pid" ] || { cat "$scratch/gdb.out"; echo "soak: the program did not start"; exit 1; }

# The link runs from the start, behind the splash too: its boxes are closed from now on.
"$driver" close-boxes "$box_title" >"$scratch/boxes.log" &
closer_pid=$!
pids+=("$closer_pid")

# Presses key $2 in window $1 until window $3 shows (a box that comes up meanwhile takes the
# key; the closer removes it, and the key is pressed again).
press_until() {
    for _ in $(seq 10); do
        "$driver" key "$1" "$2" || true
        "$driver" wait "$3" 3 && return 0
    done
    "$driver" titles
    return 1
}
"$driver" wait Korvalen 60 || { echo "soak: no splash window"; exit 1; }
sleep 1
main_title="4-Channel Korvalen: Setup"
page_title="4-Channel Korvalen : Data Acquisition"
press_until Korvalen Return "$main_title" || { echo "soak: no main window"; exit 1; }
sleep 1
press_until "$main_title" alt+m "$page_title" || { echo "soak: page 2 refused"; exit 1; }

ticks=$(getconf CLK_TCK)
fds() { ls "/proc/$program_pid/fd" | wc -l; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
threads() { cat /proc/"$program_pid"/task/*/comm | sort | uniq -c | tr -s ' ' | paste -sd,; }
# Start-up leaves idle pool threads (each with an event file descriptor) that end after 30 s
# of rest: the start is counted a minute after the page opened, once they have gone.
sleep 5
fd_early=$(fds)
threads_early=$(threads)
sleep 55
fd_start=$(fds)
threads_start=$(threads)
ls -l "/proc/$program_pid/fd" >"$scratch/fd-start.txt" 2>/dev/null || true
cpu_start=$(cpu_ticks)
wall_start=$(date +%s.%N)
echo "running $minutes min: program $program_pid, emulator on $device, seed $seed"

crashed=""
deadline=$(($(date +%s) + minutes * 60))
while [ "$(date +%s)" -lt "$deadline" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        crashed="the program ended during the run"
        break
    fi
    fds >>"$scratch/fd-series.txt" 2>/dev/null || true
    sleep 5
done

if [ -z "$crashed" ]; then
    fd_end=$(fds)
    threads_end=$(threads)
    cpu_end=$(cpu_ticks)
    wall_end=$(date +%s.%N)
    ls -l "/proc/$program_pid/fd" >"$scratch/fd-end.txt" 2>/dev/null || true
    # The end: the closer stops, the exit question is answered Yes.
    kill "$closer_pid" 2>/dev/null || true
    "$driver" close "$page_title" || true
    "$driver" wait "$box_title" 20 && "$driver" key "$box_title" y || true
    for _ in $(seq 300); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "the exit did not end the program; ending it"
        kill "$program_pid" 2>/dev/null || true
    fi
fi
wait "$gdb_pid" 2>/dev/null || true
kill "$emulator_pid" 2>/dev/null || true
wait "$emulator_pid" 2>/dev/null || true

echo
echo "== crashes"
if grep -E "received signal|exited with code|Program terminated" "$scratch/gdb.out"; then
    crashed=${crashed:-yes}
    sed -n '/received signal/,$p' "$scratch/gdb.out" | head -n 40
elif [ -n "$crashed" ]; then
    echo "$crashed"
elif grep -q "exited normally" "$scratch/gdb.out"; then
    echo "none: the program ran the whole time and ended normally through its exit question"
else
    echo "none during the run; the end was not a normal exit:"
    tail -n 5 "$scratch/gdb.out"
fi

if [ -n "${fd_end:-}" ]; then
    echo
    echo "== open file descriptors: $fd_start at the start, $fd_end at the end" \
        "(every 5 s between: $(sort -n "$scratch/fd-series.txt" | head -n 1) to" \
        "$(sort -n "$scratch/fd-series.txt" | tail -n 1))"
    echo "   ($fd_early 5 s after the page opened; threads then:$threads_early;"
    echo "   at the start:$threads_start; at the end:$threads_end)"
    diff <(awk '{ print $9, $10, $11 }' "$scratch/fd-start.txt") \
        <(awk '{ print $9, $10, $11 }' "$scratch/fd-end.txt") || true
    echo
    awk -v a="$cpu_start" -v b="$cpu_end" -v t="$ticks" -v w0="$wall_start" -v w1="$wall_end" \
        'BEGIN { s = (b - a) / t; w = w1 - w0
                 printf "== CPU: %.1f s of user+system time in %.0f s, %.2f%% of one core\n",
                        s, w, 100 * s / w }'
fi

echo
echo "== frames"
boxes=$(wc -l <"$scratch/boxes.log")
frames_ok=0
python3 - "$scratch/emulator.log" "$scratch/gdb.out" "$boxes" <<'EOF' || frames_ok=1
import collections, re, sys
kinds = collections.OrderedDict()
whole = []
for line in open(sys.argv[1]):
    m = re.match(r"request (\d+): ([a-z-]+), (\d+) bytes", line)
    if m:
        number, kind = int(m.group(1)), m.group(2)
        kinds[kind] = kinds.get(kind, 0) + 1
        if kind == "whole":
            whole.append(number % 1000)
names = ["completed", "no response", "short frame", "uncompleted", "device lost"]
outcomes = collections.Counter()
decoded = []
for line in open(sys.argv[2]):
    m = re.match(r"transfer (\d) (-?[\d.]+)", line)
    if m:
        outcomes[names[int(m.group(1))]] += 1
        if m.group(1) == "0":
            decoded.append(int(round(float(m.group(2)))))
requests = sum(kinds.values())
print("emulator: %d requests: %s" % (requests, ", ".join("%s %d" % kv for kv in kinds.items())))
print("program: %d transfers: %s" % (sum(outcomes.values()),
      ", ".join("%s %d" % (n, outcomes[n]) for n in names if outcomes[n])))
print("message boxes closed: %s" % sys.argv[3])
missing = sorted(set(whole) - set(decoded))
extra = sorted(set(decoded) - set(whole))
repeated = sorted(n for n, c in collections.Counter(decoded).items() if c > 1)
print("whole answers %d, completed transfers %d" % (len(whole), len(decoded)))
# The last request may have been answered while the program was already leaving.
last = whole[-1] if whole else None
if missing == [last] and len(decoded) == len(whole) - 1:
    print("the last whole answer (request %d) came as the program was ending" % last)
    missing = []
if not missing and not extra and not repeated:
    print("every whole frame reached the readings, each once, and no other frame did")
    sys.exit(0)
print("MISMATCH: whole but not decoded %s; decoded but not whole %s; decoded twice %s"
      % (missing, extra, repeated))
sys.exit(1)
EOF
[ -z "$crashed" ] && [ "${fd_start:-x}" = "${fd_end:-y}" ] && [ $frames_ok -eq 0 ]
