// The line tests every reader shares and the list pages built on them.
#include "measurefile/ReportPages.h"
#include "measurefile/MeasureFormat.h"
#include "support/TestDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

namespace korvalen::measure {
namespace {

// A separator needs at least four dashes from the start of the line and may have blanks after
// them. A record line needs "Record " in this exact case, digits, then a tab. A number too large
// for an int is held at 2147483647.
TEST(LineTests, TellSeparatorsAndRecordLinesFromComments)
{
    const struct
    {
        const char *line;
        bool separator;
        qint64 record; // -1: not a record line
    } cases[] = {
        {"------------------------------------------", true, -1},
        {"----", true, -1},
        {"----   ", true, -1},
        {"---", false, -1},
        {"", false, -1},
        {"Comment:\tpause ---- resumed", false, -1},
        {"Comment:\t----", false, -1},
        {"Comment:\tRecord 12 was odd", false, -1},
        {"Record 35\tAt\t10:00:00 18.Dec.2026", false, 35},
        {"Record 7\t", false, 7},
        {"Record \tAt", false, -1},
        {"Record x7\tAt", false, -1},
        {"Record 12 At", false, -1},
        {"record 12\tAt", false, -1},
        {"Record 99999999999\tAt", false, 2147483647},
    };
    for (const auto &c : cases) {
        const QByteArrayView bytes(c.line);
        const QString text = QString::fromLatin1(c.line);
        // The overloads for raw bytes and for decoded text must agree on every case.
        EXPECT_EQ(measure::IsSeparator(bytes), c.separator) << c.line;
        EXPECT_EQ(measure::IsSeparator(text), c.separator) << c.line;
        EXPECT_EQ(measure::RecordNumberOf(bytes), c.record) << c.line;
        EXPECT_EQ(measure::RecordNumberOf(text), c.record) << c.line;
    }
}

// Builds a page from literals; the first line has index 0. Each literal is taken up to its
// terminating NUL, so a line with a NUL inside can't be made this way.
Page PageOf(std::initializer_list<const char *> lines)
{
    Page page;
    for (const char *l : lines)
        page.Append(QByteArrayView(l));
    return page;
}

TEST(Page, ShowsSeparatorsAsDashesAndDecodesTheDegreeSign)
{
    const Page page = PageOf({"Record 1\tAt\tx",
                              "\xb0"
                              "C",
                              "-----"});
    ASSERT_EQ(page.LineCount(), 3);
    EXPECT_EQ(page.Line(1), QStringLiteral("°C"));
    EXPECT_TRUE(page.IsSeparatorAt(2));
    // A separator is shown with 200 dashes however many the line had, here five.
    EXPECT_EQ(page.Line(2), QString(200, QLatin1Char('-')));
}

TEST(Page, CutsOverlongLinesAndFindsRecordsByPrefix)
{
    Page page;
    // Ten MiB in one line, of which the page keeps only the first MaxShownLine bytes.
    page.Append(QByteArray(10 * 1024 * 1024, 'x'));
    page.Append("RECORD 12\tAt\tx");
    page.Append("Record 120\tAt\tx");
    page.Append("Record 12\tAt\ty");
    EXPECT_EQ(page.Bytes(0).size(), MaxShownLine);
    // The search ignores case, so the line in capitals matches. The tab in the prefix is what
    // keeps "Record 120" from matching 12.
    EXPECT_EQ(page.FindPrefix("record 12\t"), 1);
    EXPECT_EQ(page.FindRecord(12), 1);
    EXPECT_EQ(page.FindRecord(12, 2), 3);
    EXPECT_EQ(page.FindRecord(120), 2);
    EXPECT_EQ(page.FindRecord(13), -1);
}

// A file of the given lines (CR LF ended), read back: the place and the text of each line.
struct FileLines
{
    measure::OpenedFileRef file;
    QList<QPair<qint64, QByteArray>> lines;
};

// Each line is copied out because the reader's view is only good for the current step, while the
// opened file is kept for use after the reader is gone. The check on Open is an EXPECT, since
// GoogleTest's ASSERT macros need a function that returns void.
FileLines ReadLines(const QString &path, const QList<QByteArray> &lines)
{
    test::TestDir::WriteBytes(path, lines.join("\r\n") + "\r\n");
    FileLines read;
    measure::LineReader reader(path);
    EXPECT_TRUE(reader.Open());
    QByteArrayView line;
    while (reader.Next(line))
        read.lines.append({reader.LineStart(), line.toByteArray()});
    read.file = reader.File();
    return read;
}

TEST(Page, LinesKeptByTheirPlaceInTheFileShowAsReadAndCostNoCopyUntilShown)
{
    test::TestDir dir;
    QList<QByteArray> lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(i % 50 == 7 ? QByteArray(MaxShownLine + 10, 'L')
                                 : "Record " + QByteArray::number(i) + "\tAt\t" +
                                       QByteArray(i % 90, '\xb0'));
    const FileLines read = ReadLines(dir.File("f.4ch"), lines);
    ASSERT_EQ(read.lines.size(), lines.size());

    Page page;
    for (const auto &[start, text] : read.lines) {
        ASSERT_TRUE(page.AppendFromFile(start, text.size(), read.file));
        // Offset 0 counts as a multiple of 13, so the first line is already followed by a
        // separator.
        if (start % 13 == 0) // a copied line and a separator between the file's lines
            page.Append("-----");
    }
    page.AppendText("own line");
    const qsizetype fileSize = QFileInfo(dir.File("f.4ch")).size();
    // Measured before any line is read back, since reading lines may make the page load their
    // bytes.
    EXPECT_LT(page.ByteSize(), fileSize / 4) << "the page holds a copy of the file";

    // Held while the loop below reads all the other lines, then compared again to show that
    // loading them did not move or overwrite it.
    const QByteArrayView first = page.Bytes(0);
    // Counts page lines, not file lines. It must step over the separators by the same rule that
    // added them, or every later comparison is off by one.
    qsizetype at = 0;
    for (const auto &[start, text] : read.lines) {
        EXPECT_EQ(page.Bytes(at), text.first(std::min(text.size(), MaxShownLine))) << at;
        ++at;
        if (start % 13 == 0) {
            EXPECT_TRUE(page.IsSeparatorAt(at++));
        }
    }
    EXPECT_EQ(page.Line(at), QStringLiteral("own line"));
    EXPECT_EQ(first, "Record 0\tAt\t") << "a line handed out stays valid";
    // Here the index is that of "own line", so record 19999 lies just before it. That holds only
    // while the record's offset is no multiple of 13; a change to the generated lines can shift
    // it.
    EXPECT_EQ(page.FindRecord(19999), at - 1);
    EXPECT_LT(page.ByteSize(), 2 * fileSize);
}

TEST(Page, ACopyGoesOnAloneAndLinesHandedOutStayValidWhileThePageGrows)
{
    Page page = PageOf({"a", "b"});
    Page copy = page;
    page.Append("from the first");
    copy.Append("from the copy");
    EXPECT_EQ(page.Line(2), QStringLiteral("from the first"));
    EXPECT_EQ(copy.Line(2), QStringLiteral("from the copy"));
    EXPECT_EQ(copy.Line(1), QStringLiteral("b"));

    // The copy reads the piece of the file the two share, then the first page adds lines to
    // that piece and reads them: what the copy was handed stays as it was.
    test::TestDir dir;
    const FileLines read = ReadLines(dir.File("f.4ch"), {"Record 9\tAt", "x", "Record 10\tAt"});
    page.AppendFromFile(read.lines[0].first, read.lines[0].second.size(), read.file);
    Page second = page;
    second.Append("after");
    const QByteArrayView held = second.Bytes(3);
    page.AppendFromFile(read.lines[1].first, read.lines[1].second.size(), read.file);
    page.AppendFromFile(read.lines[2].first, read.lines[2].second.size(), read.file);
    EXPECT_EQ(page.Bytes(5), "Record 10\tAt");
    EXPECT_EQ(held, "Record 9\tAt");
    EXPECT_EQ(second.FindRecord(9), 3);
    EXPECT_EQ(second.Line(4), QStringLiteral("after"));
}

// A file cut short under the pages (another program truncated it): what it no longer holds
// shows as blank lines, whatever was shown of it before stays, and nothing faults.
TEST(Page, AFileCutShortUnderThePageShowsBlanksWhereItEnds)
{
    test::TestDir dir;
    QList<QByteArray> lines;
    for (int i = 0; i < 30000; ++i)
        lines.append("Record " + QByteArray::number(i) + "\tAt");
    const FileLines read = ReadLines(dir.File("f.4ch"), lines);
    Page page;
    for (const auto &[start, text] : read.lines)
        page.AppendFromFile(start, text.size(), read.file);
    EXPECT_EQ(page.Bytes(0), "Record 0\tAt");
    const qint64 cut = read.lines[20000].first + 4;
    ASSERT_TRUE(QFile::resize(dir.File("f.4ch"), cut));
    EXPECT_EQ(page.Bytes(0), "Record 0\tAt");
    EXPECT_EQ(page.Bytes(19999), "Record 19999\tAt");
    // The page still knows the line's length from when it was added, and fills what is missing
    // with spaces up to that length.
    EXPECT_EQ(page.Bytes(20000), "Reco" + QByteArray(read.lines[20000].second.size() - 4, ' '));
    EXPECT_EQ(page.Bytes(29999), QByteArray(read.lines[29999].second.size(), ' '));
    EXPECT_EQ(page.FindRecord(29999), -1);
    EXPECT_EQ(GetPageRange(page).last, 19999);
}

TEST(GetPageRange, CountsFromTheFirstToTheLastRecordLine)
{
    // Only lines that begin as record lines count. The numbers 99 and 5 in the comments must
    // change neither end of the range, though 5 comes last and 99 is the highest.
    const Page page =
        PageOf({"Channel :\tChan 1", "Record 31\tAt\tx", "Comment:\tRecord 99\t", "-----",
                "Record 32\tAt\tx", "Comment:\t", "-----", "Comment:\tRecord 5\tAt"});
    const PageRange r = GetPageRange(page);
    EXPECT_EQ(r.first, 31);
    EXPECT_EQ(r.last, 32);
    EXPECT_EQ(r.count, 2);

    // A page without record lines gives zeros throughout.
    const PageRange none = GetPageRange(PageOf({"Channel :\tChan 1", "-----"}));
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.last, 0);
    EXPECT_EQ(none.count, 0);
}

TEST(PageSet, ASeparatorEndsThePageOnlyPastTheLimit)
{
    PageSet pages;
    for (qsizetype i = 0; i < PageLineLimit; ++i)
        pages.Last().Append("x");
    // Exactly PageLineLimit lines are not enough; one more is.
    EXPECT_FALSE(pages.SeparatorEndsPage());
    pages.Last().Append("x");
    EXPECT_TRUE(pages.SeparatorEndsPage());
    pages.AddPage();
    EXPECT_EQ(pages.LastPage(), 1);
    pages.Reset();
    // After a reset the set still has one page, an empty one, so Last() can be used at once.
    EXPECT_EQ(pages.LastPage(), 0);
    EXPECT_TRUE(pages.Last().IsEmpty());
}

// The later pages' indexes lie in memory of the set's own: a copy, a move and a reset of the
// set each leave every page with its lines (the sanitizers watch the memory).
TEST(PageSet, CopiedMovedAndResetSetsKeepTheirPagesLines)
{
    const auto filled = [] {
        PageSet pages;
        for (int p = 0; p < 12; ++p) {
            if (p > 0)
                pages.AddPage();
            for (int i = 0; i <= PageLineLimit; ++i)
                pages.Last().AppendText(QByteArray::number(p * 100000 + i));
        }
        return pages;
    };
    PageSet moved = filled();
    PageSet copy = moved;
    // Replaces the set that the copy was made from, so the copy must not depend on the old one's
    // memory. In the same way, resetting the copy below must leave the set assigned from it
    // intact.
    moved = filled();
    PageSet other = filled();
    other = copy;
    copy.Reset();
    for (const PageSet *set : {&moved, &other}) {
        ASSERT_EQ(set->PageCount(), 12);
        for (int p = 0; p < 12; ++p)
            EXPECT_EQ(set->At(p).Bytes(PageLineLimit),
                      QByteArray::number(p * 100000 + PageLineLimit));
    }
    EXPECT_EQ(copy.PageCount(), 1);
}

} // namespace
} // namespace korvalen::measure
