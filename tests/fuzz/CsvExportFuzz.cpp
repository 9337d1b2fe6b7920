// The CSV export over a real file of arbitrary bytes, in either layout: a file with a title line
// and a channel row before its first record is exported, any other is refused with a one-line
// error and the table that was there before kept. An export is UTF-8 with a byte-order mark and
// no NUL, whose rows end with CR LF and parse back under RFC 4180 (with the layout's separator;
// a bare field holds no comma, semicolon, TAB, quote, CR or LF) into rows of the header row's
// width: one row per whole record of the file (its first line "Record ", digits, TAB, and an
// end line) in its order, each with the record's digits, an ISO time or nothing, the record's
// comment as it was written (an apostrophe before one that could pass for a formula), and in
// every value cell nothing or a number that stands in the record's own block. Torn records
// and records without a number are told as gaps, never as rows. Inputs that begin with 0xFF are
// recipes for long runs (FuzzSupport.h), so that lines around the reader's one-megabyte cut
// are reached.
#include "FuzzSupport.h"

#include "common/Cp1252.h"
#include "measurefile/CsvExport.h"
#include "measurefile/LineReader.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::measure;

namespace {

using Row = std::vector<QByteArray>;

// The harness's own loops over every byte give the fuzzer no coverage to chase (and cost
// more than the export when instrumented).
#define KORVALEN_UNCOVERED __attribute__((no_sanitize("coverage")))

// RFC 4180: every row ends with CR LF; a field is either bare (no comma, semicolon, TAB,
// quote, CR or LF) or quoted, with its quotes doubled. Empty with `why` set for a text that
// breaks a rule.
KORVALEN_UNCOVERED std::vector<Row> ParseCsv(QByteArrayView text, char separator, QString &why)
{
    std::vector<Row> rows;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        Row row;
        for (;;) {
            QByteArray field;
            if (p < end && *p == '"') {
                for (++p;;) {
                    const auto *quote = static_cast<const char *>(
                        std::memchr(p, '"', static_cast<size_t>(end - p)));
                    if (!quote) {
                        why = QStringLiteral("a quoted field without its closing quote");
                        return {};
                    }
                    field.append(p, quote - p);
                    p = quote + 1;
                    if (p == end || *p != '"')
                        break;
                    field += '"';
                    ++p;
                }
            } else {
                const char *q = p;
                while (q < end && *q != separator && *q != '\r' && *q != '"' && *q != '\n' &&
                       *q != ',' && *q != ';' && *q != '\t')
                    ++q;
                if (q < end && *q != separator && *q != '\r') {
                    why = QStringLiteral("a bare field holds a quote, a line feed, a comma, a "
                                         "semicolon or a TAB at byte %1")
                              .arg(q - text.data());
                    return {};
                }
                field.append(p, q - p);
                p = q;
            }
            row.push_back(std::move(field));
            if (p < end && *p == separator) {
                ++p;
                continue;
            }
            if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
                p += 2;
                break;
            }
            why = QStringLiteral("a row that does not end with CR LF at byte %1")
                      .arg(p - text.data());
            return {};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
KORVALEN_UNCOVERED bool IsUtf8(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        int extra = 0;
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3;
        else if (b >= 0x80)
            return false;
        if (end - p <= extra)
            return false;
        uint32_t code = b & (0x7F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// One record of the file: its first line and the lines of its block.
struct Record
{
    QByteArrayView digits;
    QByteArray comment; // UTF-8, as the export must give it back
    QByteArrayView block;
};

struct Expected
{
    bool exported = false; // the head has a title line and a channel row
    int channels = 0;
    std::vector<Record> records; // the whole ones
    int torn = 0;                // records without their end line
    int unnumbered = 0;          // "Record " lines that are no record's first line
};

bool StartsRecordBlock(QByteArrayView line)
{
    return line.startsWith(QByteArrayView("Record "));
}

// The comment as a spreadsheet must get it back: UTF-8, a NUL as U+FFFD, an apostrophe in
// front of a text that would pass for a formula.
QByteArray ExpectedComment(QByteArrayView text)
{
    QString decoded = FromCp1252(text.toByteArray());
    decoded.replace(QChar(0), QChar(0xFFFD));
    QByteArray utf8 = decoded.toUtf8();
    if (!utf8.isEmpty() && QByteArrayView("=+-@\t\r").contains(utf8[0]))
        utf8.prepend('\'');
    return utf8;
}

Expected Expect(QByteArrayView bytes)
{
    Expected e;
    std::vector<QByteArrayView> lines = SplitLines(bytes);
    for (QByteArrayView &line : lines)
        line = line.first(std::min(line.size(), LineReader::MaxLineLength));
    bool analyst = false;
    size_t i = 0;
    for (; i < lines.size() && !StartsRecordBlock(lines[i]); ++i) {
        const QByteArrayView line = lines[i];
        analyst = analyst || line.contains(QByteArrayView("Analyst"));
        const qsizetype tab = line.indexOf('\t');
        if (e.channels == 0 && tab >= 0 &&
            line.first(std::min<qsizetype>(line.size(), 15)).contains(QByteArrayView("Channel :")))
            e.channels = std::min<int>(8, 1 + static_cast<int>(line.sliced(tab + 1).count('\t')));
    }
    e.exported = analyst && e.channels > 0;
    for (; i < lines.size(); ++i) {
        if (!StartsRecordBlock(lines[i]))
            continue;
        if (!IsRecordLine(lines[i])) {
            ++e.unnumbered;
            continue;
        }
        Record r;
        r.digits = lines[i].sliced(7, lines[i].indexOf('\t') - 7);
        bool commentSeen = false, valueSeen = false;
        size_t j = i + 1;
        for (; j < lines.size() && !StartsRecordBlock(lines[j]) && !IsSeparator(lines[j]); ++j) {
            const QByteArrayView line = lines[j];
            if (line.startsWith(QByteArrayView("Comment:"))) {
                QByteArrayView text = line.sliced(8);
                if (text.startsWith('\t'))
                    text = text.sliced(1);
                if (!commentSeen && !valueSeen)
                    r.comment = ExpectedComment(text);
                commentSeen = true;
            } else if (ValueLineKind(FromCp1252(
                           line.first(std::min<qsizetype>(line.size(), 15)).toByteArray())) !=
                       ValueKind::None) {
                valueSeen = true;
            }
        }
        const char *end = j < lines.size() ? lines[j].data() : bytes.data() + bytes.size();
        r.block = QByteArrayView(lines[i].data(), end);
        if (j < lines.size() && IsSeparator(lines[j]))
            e.records.push_back(r);
        else
            ++e.torn;
        i = j - 1;
    }
    return e;
}

const QRegularExpression &Pattern(int which)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^(Ch[1-8] (.+ )?(mV|pH|ppm|mol/l)|Temp[1-4] \u00B0C)$"),
                           QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")),
        QRegularExpression(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$")),
    };
    return patterns[which];
}

void CheckTable(const QByteArray &table, const Expected &e, qint64 records, CsvLayout layout)
{
    const bool semicolon = layout == CsvLayout::Semicolon;
    FUZZ_CHECK(table.startsWith("\xEF\xBB\xBF"), QStringLiteral("no byte-order mark"));
    const QByteArrayView text = QByteArrayView(table).sliced(3);
    FUZZ_CHECK(IsUtf8(text), QStringLiteral("not UTF-8"));
    FUZZ_CHECK(!text.contains('\0'), QStringLiteral("a NUL in the table"));
    QString why;
    const std::vector<Row> rows = ParseCsv(text, semicolon ? ';' : ',', why);
    FUZZ_CHECK(!rows.empty(), why);
    const Row &header = rows.front();
    FUZZ_CHECK(header.size() >= 3 && header[0] == "Record" && header[1] == "Time" &&
                   header[2] == "Comment",
               QStringLiteral("header row ") + QString::fromUtf8(text.first(80)));
    for (size_t c = 3; c < header.size(); ++c) {
        const QString name = QString::fromUtf8(header[c]);
        FUZZ_CHECK(Pattern(0).match(name).hasMatch() &&
                       (!name.startsWith(u"Ch") || name.mid(2, 1).toInt() <= e.channels),
                   QStringLiteral("header cell ") + name);
    }
    FUZZ_CHECK(records == static_cast<qint64>(e.records.size()) &&
                   rows.size() == e.records.size() + 1,
               QStringLiteral("%1 rows (%2 counted) for %3 records")
                   .arg(rows.size() - 1)
                   .arg(records)
                   .arg(e.records.size()));
    for (size_t r = 1; r < rows.size(); ++r) {
        const Row &row = rows[r];
        const Record &want = e.records[r - 1];
        FUZZ_CHECK(row.size() == header.size(), QStringLiteral("row %1 has %2 cells, the header %3")
                                                    .arg(r)
                                                    .arg(row.size())
                                                    .arg(header.size()));
        FUZZ_CHECK(row[0] == want.digits,
                   QStringLiteral("row %1 numbered ").arg(r) + QString::fromUtf8(row[0].first(40)));
        const QString time = QString::fromUtf8(row[1]);
        FUZZ_CHECK(time.isEmpty() || (Pattern(1).match(time).hasMatch() &&
                                      QDateTime::fromString(time, Qt::ISODate).isValid()),
                   QStringLiteral("row %1 time ").arg(r) + time);
        FUZZ_CHECK(row[2] == want.comment,
                   QStringLiteral("row %1 comment ").arg(r) + Shown(row[2].first(80)));
        for (size_t c = 3; c < row.size(); ++c) {
            QByteArray cell = row[c];
            // The semicolon layout writes the decimal comma where the file has its point.
            const bool pointless = !semicolon || !cell.contains('.');
            if (semicolon)
                cell.replace(',', '.');
            FUZZ_CHECK(cell.isEmpty() ||
                           (pointless && Pattern(2).match(QString::fromLatin1(cell)).hasMatch() &&
                            want.block.contains(cell)),
                       QStringLiteral("row %1 cell %2: ").arg(r).arg(c) + Shown(row[c].first(80)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        Expand(data, size, LineReader::BlockSize + LineReader::MaxLineLength + 4096);
    const QString in = ScratchFile(QStringLiteral("run.4ch"));
    const QString out = ScratchFile(QStringLiteral("run.csv"));
    WriteFile(in, bytes);
    const QByteArray before = "an earlier table\r\n";
    WriteFile(out, before);

    const Expected e = Expect(bytes);
    const CsvLayout layout = size % 2 == 0 ? CsvLayout::Comma : CsvLayout::Semicolon;
    const CsvExportResult result = ExportCsv(in, out, layout);
    FUZZ_CHECK(result.Ok == e.exported,
               QStringLiteral("exported: %1 (%2)").arg(result.Ok).arg(result.Error));
    FUZZ_CHECK(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files).size() == 2,
               QStringLiteral("a file left beside the table"));
    if (!result.Ok) {
        FUZZ_CHECK(!result.Error.isEmpty() && !result.Error.contains(QLatin1Char('\n')) &&
                       !result.Error.contains(QLatin1Char('\r')) && result.Records == 0,
                   QStringLiteral("the error ") + result.Error);
        FUZZ_CHECK(ReadFile(out) == before, QStringLiteral("a refused export changed the table"));
        return 0;
    }
    FUZZ_CHECK(result.Error.isEmpty(), result.Error);
    const auto told = [&](const char *words) {
        return std::count_if(result.Gaps.begin(), result.Gaps.end(), [&](const QString &gap) {
            return gap.contains(QLatin1String(words));
        });
    };
    FUZZ_CHECK(
        told("torn") == (e.torn > 0 ? 1 : 0) &&
            told("no valid record number") == (e.unnumbered > 0 ? 1 : 0) &&
            result.Gaps.size() == (e.torn > 0) + (e.unnumbered > 0),
        QStringLiteral("%1 torn, %2 without a number, told: ").arg(e.torn).arg(e.unnumbered) +
            result.Gaps.join(QStringLiteral(" | ")));
    CheckTable(ReadFile(out), e, result.Records, layout);
    return 0;
}
