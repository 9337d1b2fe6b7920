#!/usr/bin/env python3
"""The cells of the CSV export as LibreOffice Calc reads them back.

  spreadsheet_cells.py make HEAD_4CH OUT_4CH
      writes a measurement file: the head of HEAD_4CH (a Ca channel on sensor 2, a pH channel
      on sensor 1, an empty channel, a Redox channel on sensor 2), then records whose comments
      hold separators, quotes, formulas, a NUL and accented letters, and whose values are
      negative, in exponent form, "Error" or "N/A".
  spreadsheet_cells.py check TABLE_FODS
      checks the flat ODF sheet LibreOffice made of that file's CSV export: the header row, then
      one row per record with every value in its own column as a number (empty for "Error" and
      "N/A"), the time as a date and the comment as a text, nothing shifted. Exits 1 and names
      each wrong cell.
"""
import sys
import xml.etree.ElementTree as ET

RECORDS = 40
COMMENTS = [
    b"Rinse; then\tsample",
    b"=1+1",
    b"-5 degrees, cold",
    b"+A1",
    b"@SUM(A1:A2)",
    b'say "hi", ok',
    b"Record 3 ---- pH mV",
    b"caf\xe9 \xb0C \x80",
    b"",
    b"a\x00b",
]
MV = [b"-209.6", b"171.3", b"0", b"-2.4", b"1.5E+03", b"Error"]
PH = [b"7.10", b"4.01", b"Error", b"N/A"]
PPM = [b"1.23E-05", b"40.1", b"Error", b"5"]
MOL = [b"1.00E-03", b"-1.5E-07", b"N/A"]
TEMP = [b"25.1", b"-3.5", b"0.0"]
HEADER = ["Record", "Time", "Comment", "Ch1 Ca mV", "Ch1 Ca ppm", "Ch1 Ca mol/l",
          "Ch2 H (pH) mV", "Ch2 H (pH) pH", "Ch4 Redox mV", "Temp1 \u00b0C", "Temp2 \u00b0C"]


def stamp(n):
    return "10:%02d:%02d 18.Dec.2026" % (n // 60, n % 60)


def iso(n):
    return "2026-12-18T10:%02d:%02d" % (n // 60, n % 60)


def values(n):
    """The fields of record n by line: mV, pH, ppm, mol/l, degrees (channels 1 to 4)."""
    return [
        [MV[n % 6], MV[(n + 1) % 6], b"NA", MV[(n + 2) % 6]],
        [b"N/A", PH[n % 4], b"NA", b"N/A"],
        [PPM[n % 4], b"N/A", b"NA", b"N/A"],
        [MOL[n % 3], b"N/A", b"NA", b"N/A"],
        [TEMP[n % 3], TEMP[(n + 1) % 3], b"NA", TEMP[(n + 2) % 3]],
    ]


def make(head_path, out_path):
    head = open(head_path, "rb").read()
    head = head[: head.index(b"Record 1\t")]
    labels = [b"mV", b"pH", b"ppm", b"mol/l", b"\xb0C"]
    body = b""
    for n in range(1, RECORDS + 1):
        body += b"Record %d\tAt\t%s\r\n" % (n, stamp(n).encode())
        body += b"Comment:\t" + COMMENTS[n % len(COMMENTS)] + b"\r\n"
        for label, fields in zip(labels, values(n)):
            body += label.ljust(15) + b"".join(b"\t" + f.ljust(12) for f in fields) + b"\r\n"
        body += b"-" * 150 + b"\r\n"
    open(out_path, "wb").write(head + body)


def expected_row(n):
    v = values(n)
    comment = COMMENTS[n % len(COMMENTS)].decode("cp1252").replace("\0", "\ufffd")
    if comment[:1] in ("=", "+", "-", "@"):
        comment = "'" + comment
    numbers = [v[0][0], v[2][0], v[3][0], v[0][1], v[1][1], v[0][3], v[4][1], v[4][0]]
    cells = [("float", float(n)), ("date", iso(n)), ("string", comment) if comment else None]
    for text in numbers:
        cells.append(("float", float(text)) if text not in (b"Error", b"N/A") else None)
    return cells


NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def cell_of(cell):
    kind = cell.get("{%s}value-type" % NS["office"])
    if kind is None:
        return None
    if kind == "float":
        return ("float", float(cell.get("{%s}value" % NS["office"])))
    if kind == "date":
        return ("date", cell.get("{%s}date-value" % NS["office"]))
    # A text cell's paragraphs; a TAB in it is a <text:tab/>.
    parts = []
    for p in cell.iterfind("text:p", NS):
        text = p.text or ""
        for child in p:
            if child.tag == "{%s}tab" % NS["text"]:
                text += "\t"
            elif child.tag == "{%s}s" % NS["text"]:
                text += " " * int(child.get("{%s}c" % NS["text"], "1"))
            else:
                text += "".join(child.itertext())
            text += child.tail or ""
        parts.append(text)
    return (kind, "\n".join(parts))


def rows_of(path):
    sheet = ET.parse(path).find(".//table:table", NS)
    rows = []
    for row in sheet.iterfind(".//table:table-row", NS):
        cells = []
        for cell in row.iterfind("table:table-cell", NS):
            repeat = int(cell.get("{%s}number-columns-repeated" % NS["table"], "1"))
            cells += [cell_of(cell)] * min(repeat, 64)
        while cells and cells[-1] is None:
            cells.pop()
        repeat = int(row.get("{%s}number-rows-repeated" % NS["table"], "1"))
        rows += [cells] * (min(repeat, 4) if cells else 0)
    return rows


def same(got, want):
    if got is None or want is None:
        return got is want
    if got[0] != want[0]:
        return False
    if want[0] == "float":
        return abs(got[1] - want[1]) <= 1e-9 * max(1.0, abs(want[1]))
    return got[1] == want[1]


def check(table_path):
    rows = rows_of(table_path)
    faults = []
    header = [c[1] if c else None for c in rows[0]] if rows else []
    if header != HEADER:
        faults.append("header row %r" % header)
    if len(rows) != RECORDS + 1:
        faults.append("%d rows, want %d" % (len(rows), RECORDS + 1))
    for n in range(1, min(len(rows), RECORDS + 1)):
        got, want = rows[n], expected_row(n)
        if len(got) > len(want):
            faults.append("row %d: %d cells, the header has %d" % (n, len(got), len(want)))
        for c, w in enumerate(want):
            g = got[c] if c < len(got) else None
            if not same(g, w):
                faults.append("row %d, %s: %r, want %r" % (n, HEADER[c], g, w))
    for fault in faults[:20]:
        print("  " + fault)
    return not faults


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(0 if check(sys.argv[2]) else 1)
    else:
        sys.exit(__doc__)
