// The line tests every reader shares and the list pages built on them.
#include "report/ReportPages.h"
#include "measurefile/MeasureFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvalen::report {
namespace {

// The cases fix the shape of a record line: "Record " at the very start with this capitalisation,
// then digits, then a tab. "Record 12 At" fails because a space follows the number, and a comment
// that quotes a record fails because the match is not at the start.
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
    // Both overloads, bytes and QString, run over the same table, so a change to one that is not
    // made to the other fails here. The eleven-digit number comes back as 2147483647, the largest
    // 32-bit value, not as -1.
    for (const auto &c : cases) {
        const QByteArrayView bytes(c.line);
        const QString text = QString::fromLatin1(c.line);
        EXPECT_EQ(measure::IsSeparator(bytes), c.separator) << c.line;
        EXPECT_EQ(measure::IsSeparator(text), c.separator) << c.line;
        EXPECT_EQ(measure::RecordNumberOf(bytes), c.record) << c.line;
        EXPECT_EQ(measure::RecordNumberOf(text), c.record) << c.line;
    }
}

Page PageOf(std::initializer_list<const char *> lines)
{
    Page page;
    for (const char *l : lines)
        page.Append(QByteArrayView(l));
    return page;
}

TEST(Page, ShowsSeparatorsAsDashesAndDecodesTheDegreeSign)
{
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the C would become part of the escape.
    const Page page = PageOf({"Record 1\tAt\tx",
                              "\xb0"
                              "C",
                              "-----"});
    ASSERT_EQ(page.LineCount(), 3);
    EXPECT_EQ(page.Line(1), QStringLiteral("°C"));
    EXPECT_TRUE(page.IsSeparatorAt(2));
    // The shown length is fixed: five dashes in the page give 200.
    EXPECT_EQ(page.Line(2), QString(200, QLatin1Char('-')));
}

TEST(Page, CutsOverlongLinesAndFindsRecordsByPrefix)
{
    Page page;
    page.Append(QByteArray(10 * 1024 * 1024, 'x'));
    page.Append("RECORD 12\tAt\tx");
    page.Append("Record 120\tAt\tx");
    page.Append("Record 12\tAt\ty");
    EXPECT_EQ(page.Bytes(0).size(), MaxShownLine);
    EXPECT_EQ(page.FindPrefix("record 12\t"), 1);
    EXPECT_EQ(page.FindRecord(12), 1);
    EXPECT_EQ(page.FindRecord(12, 2), 3);
    EXPECT_EQ(page.FindRecord(120), 2);
    EXPECT_EQ(page.FindRecord(13), -1);
}

TEST(Page, ACopyGoesOnAloneAndSharedLinesStayWhereTheyWereRead)
{
    Page page = PageOf({"a", "b"});
    Page copy = page;
    page.Append("from the first");
    copy.Append("from the copy");
    EXPECT_EQ(page.Line(2), QStringLiteral("from the first"));
    EXPECT_EQ(copy.Line(2), QStringLiteral("from the copy"));
    EXPECT_EQ(copy.Line(1), QStringLiteral("b"));

    // A line kept in a block read from the file, then one copied in after it.
    const measure::ReadBlock block(new char[16]);
    std::memcpy(block.get(), "xyRecord 9\tAt", 14);
    // The line starts two bytes into the block, so the page must keep the given position and not
    // the block's start.
    page.AppendShared(QByteArrayView(block.get() + 2, 12), block);
    page.Append("after");
    EXPECT_EQ(page.FindRecord(9), 3);
    EXPECT_EQ(page.Line(4), QStringLiteral("after"));
}

TEST(GetPageRange, CountsFromTheFirstToTheLastRecordLine)
{
    // Two comments quote record numbers, 99 between the records and 5 at the end; neither may
    // change the range of 31 to 32.
    const Page page =
        PageOf({"Channel :\tChan 1", "Record 31\tAt\tx", "Comment:\tRecord 99\t", "-----",
                "Record 32\tAt\tx", "Comment:\t", "-----", "Comment:\tRecord 5\tAt"});
    const PageRange r = GetPageRange(page);
    EXPECT_EQ(r.first, 31);
    EXPECT_EQ(r.last, 32);
    EXPECT_EQ(r.count, 2);

    const PageRange none = GetPageRange(PageOf({"Channel :\tChan 1", "-----"}));
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.last, 0);
    EXPECT_EQ(none.count, 0);
}

TEST(PageSet, ASeparatorEndsThePageOnlyPastTheLimit)
{
    PageSet pages;
    // Exactly PageLineLimit lines do not yet let a separator end the page; one more does.
    for (qsizetype i = 0; i < PageLineLimit; ++i)
        pages.Last().Append("x");
    EXPECT_FALSE(pages.SeparatorEndsPage());
    pages.Last().Append("x");
    EXPECT_TRUE(pages.SeparatorEndsPage());
    pages.AddPage();
    EXPECT_EQ(pages.LastPage(), 1);
    // A reset set still has one empty page, so Last() stays usable.
    pages.Reset();
    EXPECT_EQ(pages.LastPage(), 0);
    EXPECT_TRUE(pages.Last().IsEmpty());
}

} // namespace
} // namespace korvalen::report
