#!/usr/bin/env bash
# The CSV export opened in LibreOffice Calc (headless), as a user's import reads it: both layouts,
# in en_US and in de_DE, with the import splitting on comma, semicolon and TAB at once (what
# Calc's text import does by default). Each layout is read in the locale it is made for (the
# comma layout in en_US, the semicolon layout in de_DE) and, with the import's language set to
# match, in the other one. Every value cell must come back a number, the time a date and each
# comment its own text, nothing shifted. Part of scripts/extra-checks.sh (LibreOffice is too
# heavy for the README's test command).
#
#   bash scripts/spreadsheet-check.sh [BUILD_DIR]     (default build; it needs build/korvalen)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${1:-build}"
korvalen="$root/$build/korvalen"
[ -x "$korvalen" ] || { echo "no $korvalen: build the program first" >&2; exit 2; }
for tool in soffice python3 localedef; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages.sh --extra)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-spreadsheet.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The locales come from Debian's locale sources into a folder of our own: no root needed, and the
# machine's locales stay as they are.
mkdir -p "$work/locale"
for l in en_US de_DE; do
    localedef -i "$l" -f UTF-8 "$work/locale/$l.UTF-8" 2>/dev/null || true
    [ -e "$work/locale/$l.UTF-8/LC_NUMERIC" ] || { echo "localedef could not make $l.UTF-8" >&2; exit 2; }
done

python3 scripts/spreadsheet_cells.py make tests/measurefile/csv_export.4ch "$work/run.4ch"
"$korvalen" --export-csv "$work/run.4ch" "$work/comma.csv" --csv-format comma
"$korvalen" --export-csv "$work/run.4ch" "$work/semicolon.csv" --csv-format semicolon

# Calc's CSV import options: separators (44 comma, 59 semicolon, 9 TAB), quote (34), character
# set (76: UTF-8, as Calc finds it from the byte-order mark), first line 1, no column types,
# language (empty: the locale's), quoted fields not forced to text, no special-number detection.
failed=0
run() { # layout locale language
    local out="$work/$1-$2-${3:-locale}"
    mkdir -p "$out"
    LOCPATH="$work/locale" LC_ALL="$2.UTF-8" LANG="$2.UTF-8" soffice --headless --norestore \
        "-env:UserInstallation=file://$work/profile-$2" \
        --infilter="CSV:44/59/9,34,76,1,,$3,false,false" \
        --convert-to fods --outdir "$out" "$work/$1.csv" >"$out/soffice.log" 2>&1 || true
    if [ ! -s "$out/$1.fods" ]; then
        echo "FAIL $1 layout in $2: LibreOffice made no sheet"; cat "$out/soffice.log"; failed=1
    elif python3 scripts/spreadsheet_cells.py check "$out/$1.fods"; then
        echo "ok   $1 layout in $2 (import language ${3:-of the locale})"
    else
        echo "FAIL $1 layout in $2 (import language ${3:-of the locale})"; failed=1
    fi
}
run comma en_US ""
run semicolon de_DE ""
run comma de_DE 1033     # English (USA)
run semicolon en_US 1031 # German (Germany)
exit "$failed"
