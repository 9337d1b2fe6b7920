#!/usr/bin/env bash
# The screen-reader walk: the program driven by keys only under the Orca screen reader, on a
# headless desktop of its own (X server, accessibility bus, speech into nothing), asserting that
# every reading, the record count, the calibration's reading and slope and the record search's
# result are spoken, and that the acquisition page sends no accessibility event for a value
# that did not change.
#
#   bash scripts/orca-walk.sh [PROGRAM]      (default build/korvalen)
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(realpath "${1:-build/korvalen}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/korvalen-orca.XXXXXX")"
export KORVALEN_WALK_WORK="$work" KORVALEN_WALK_PROGRAM="$program"

# A session bus of its own, so that nothing of the machine's desktop takes part.
dbus-run-session -- bash -c '
    set -euo pipefail
    source scripts/a11y/desktop.sh
    trap stop_desktop EXIT
    start_desktop "$KORVALEN_WALK_WORK"
    write_settings "$KORVALEN_WALK_WORK/settings"
    /usr/bin/python3 scripts/a11y/orca_walk.py "$KORVALEN_WALK_PROGRAM" "$KORVALEN_WALK_WORK"
' 2> >(grep -v "dbus-daemon\[" >&2) && rc=0 || rc=$?
if [ "$rc" -ne 0 ]; then
    echo "orca-walk: failed; Orca's log and the program's output are in $work" >&2
    exit "$rc"
fi
rm -rf "$work"
