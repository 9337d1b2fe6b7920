// The report's list pages over the lines of arbitrary bytes: each line kept as the list shows
// it (a separator as 200 "-", a long line cut), the record range of the page as its first and
// last record lines give it, and the record and prefix searches finding the first line that
// begins so. The same lines kept by their places in a file that a reader went through show
// the same, read in any order, and whatever the file no longer holds shows as blanks. Inputs
// that begin with 0xFF are recipes for long runs (FuzzSupport.h).
#include "FuzzSupport.h"

#include "common/Cp1252.h"
#include "measurefile/LineReader.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/ReportPages.h"

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::measure;

namespace {

QByteArrayView Shown(const Page &page, qsizetype i)
{
    return page.Bytes(i);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// ASCII letters only: the pages' bytes are Windows-1252.
bool StartsNoCase(QByteArrayView line, QByteArrayView prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(line[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Expand(data, size, MaxShownLine + 4096);
    const std::vector<QByteArrayView> lines = SplitLines(bytes);
    Page page;
    for (const QByteArrayView line : lines)
        FUZZ_CHECK(page.Append(line), QStringLiteral("a small page refused a line"));
    FUZZ_CHECK(page.LineCount() == static_cast<qsizetype>(lines.size()),
               QStringLiteral("%1 lines kept of %2").arg(page.LineCount()).arg(lines.size()));

    qint64 first = -1, last = -1;
    for (qsizetype i = 0; i < page.LineCount(); ++i) {
        const QByteArrayView line = lines[static_cast<size_t>(i)];
        const bool separator = measure::IsSeparator(line);
        const QByteArray expected =
            separator ? QByteArray(ShownSeparatorWidth, '-')
                      : line.first(std::min(line.size(), MaxShownLine)).toByteArray();
        FUZZ_CHECK(page.IsSeparatorAt(i) == separator && Shown(page, i) == expected &&
                       page.Line(i) == FromCp1252(expected),
                   QStringLiteral("line %1 is shown otherwise").arg(i));
        // The page's range comes from its lines as kept: a record line longer than the cut
        // loses the TAB that makes it one.
        const qint64 n = measure::RecordNumberOf(expected);
        if (n >= 0 && !separator) {
            if (first < 0)
                first = n;
            last = n;
        }
    }
    const PageRange range = GetPageRange(page);
    const PageRange want = first < 0 ? PageRange{} : PageRange{first, last, last - first + 1};
    FUZZ_CHECK(range.first == want.first && range.last == want.last && range.count == want.count,
               QStringLiteral("range %1..%2 (%3), should be %4..%5")
                   .arg(range.first)
                   .arg(range.last)
                   .arg(range.count)
                   .arg(want.first)
                   .arg(want.last));

    // The record number of each of the first lines, and their first bytes as a prefix,
    // searched from the start and from the line after.
    for (qsizetype i = 0; i < std::min<qsizetype>(page.LineCount(), 12); ++i) {
        const QByteArrayView line = page.Bytes(i);
        const qint64 n = measure::RecordNumberOf(line);
        const QByteArrayView prefix = line.first(std::min<qsizetype>(line.size(), 9));
        for (const qsizetype from : {qsizetype(0), i + 1}) {
            qsizetype wantAt = -1;
            for (qsizetype j = std::max<qsizetype>(from, 0); j < page.LineCount() && wantAt < 0;
                 ++j)
                wantAt = StartsNoCase(page.Bytes(j), prefix) ? j : -1;
            FUZZ_CHECK(page.FindPrefix(prefix, from) == wantAt,
                       QStringLiteral("prefix search of line %1 from %2").arg(i).arg(from));
            if (n < 0)
                continue;
            const QByteArray record = "Record " + QByteArray::number(n) + '\t';
            wantAt = -1;
            for (qsizetype j = std::max<qsizetype>(from, 0); j < page.LineCount() && wantAt < 0;
                 ++j)
                wantAt = StartsNoCase(page.Bytes(j), record) ? j : -1;
            FUZZ_CHECK(page.FindRecord(n, from) == wantAt,
                       QStringLiteral("record search of %1 from %2").arg(n).arg(from));
        }
    }

    // The lines by their places in the file, read back from the end first, then cut short
    // under a second such page.
    const QString path = ScratchFile(QStringLiteral("pages.4ch"));
    WriteFile(path, bytes);
    measure::LineReader reader(path);
    FUZZ_CHECK(reader.Open(), reader.Error());
    Page placed;
    Page cut;
    std::vector<qint64> starts;
    QByteArrayView line;
    for (;;) {
        if (!reader.Next(line)) {
            if (reader.Paused())
                continue;
            break;
        }
        const bool separator = measure::IsSeparator(line);
        for (Page *p : {&placed, &cut}) {
            if (separator)
                p->AppendSeparator();
            else
                FUZZ_CHECK(p->AppendFromFile(reader.LineStart(), line.size(), reader.File()),
                           QStringLiteral("a small page refused a line of the file"));
        }
        starts.push_back(reader.LineStart());
    }
    FUZZ_CHECK(
        placed.LineCount() == page.LineCount(),
        QStringLiteral("%1 lines placed of %2").arg(placed.LineCount()).arg(page.LineCount()));
    for (qsizetype i = placed.LineCount() - 1; i >= 0; --i)
        FUZZ_CHECK(placed.Bytes(i) == page.Bytes(i) &&
                       placed.IsSeparatorAt(i) == page.IsSeparatorAt(i),
                   QStringLiteral("placed line %1 is shown otherwise").arg(i));
    const qint64 keep = bytes.size() / 2;
    QFile::resize(path, keep);
    for (qsizetype i = 0; i < cut.LineCount(); ++i) {
        const QByteArrayView shown = cut.Bytes(i);
        const QByteArrayView whole = page.Bytes(i);
        const qint64 start = starts[static_cast<size_t>(i)];
        const qsizetype kept = page.IsSeparatorAt(i)
                                   ? whole.size()
                                   : std::clamp<qsizetype>(keep - start, 0, whole.size());
        FUZZ_CHECK(
            shown.size() == whole.size() && shown.first(kept) == whole.first(kept) &&
                shown.sliced(kept) == QByteArray(whole.size() - kept, ' '),
            QStringLiteral("line %1 of the file cut at %2 is shown otherwise").arg(i).arg(keep));
    }
    return 0;
}
