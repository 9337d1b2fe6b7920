// The table print laid out without a device: round metrics (rows 100 apart, a margin of 30,
// character positions 10 wide) make every place readable. A body row r stands at 200 + 100 r.
#include "printing/TableLayout.h"

#include "PrintFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvalen::printing {
namespace {

using test::MakePages;

constexpr TableMetrics Metrics{100.0, 30.0, 10.0};
constexpr double Tall = 100000.0; // a sheet that never ends

// Takes the place of font measurement: 10 units a character, 12 in bold, so that a bold text
// measured in the wrong style ends up in a visibly different place.
double Width(const QString &text, TextStyle style)
{
    return text.size() * (style == TextStyle::Bold ? 12.0 : 10.0);
}

QList<TablePage> Layout(const measure::PageSet &pages, int page, qint64 from, qint64 to,
                        double printableHeight = Tall, int channels = 4)
{
    TableInput input;
    input.Pages = &pages;
    input.Page = page;
    input.From = from;
    input.To = to;
    input.ChannelCount = channels;
    input.Title = QStringLiteral("4-Channel Korvalen - Lake Report: Table");
    input.Date = QStringLiteral("05-Mar-2026");
    // The geometry gives a printable width of 1000, the height chosen by the test and a sheet
    // width of 1100.
    return LayoutTable(input, Metrics, TableGeometry{1000.0, printableHeight, 1100.0}, Width);
}

// The body of a page, row by row: "row|text@position|..." and "row|rule".
QStringList Body(const TablePage &page)
{
    struct Item
    {
        double y;
        double x;
        QString text;
    };
    QList<Item> items;
    for (const TableRule &r : page.Rules) {
        // Rules and texts above 200 belong to the page head and are left out. The x of -1 sorts a
        // rule before the texts of its row, and a rule thicker than 1 reads "RULE", so it cannot
        // pass for a separator.
        if (r.Y >= 200.0)
            items.append(
                {r.Y, -1.0, r.Width == 1 ? QStringLiteral("rule") : QStringLiteral("RULE")});
    }
    for (const TableText &t : page.Texts) {
        // Turns the place back into a character position: x = 230 gives (230 - 30) / 10 = 20.
        if (t.Y >= 200.0)
            items.append({t.Y, t.X, QStringLiteral("%1@%2").arg(t.Text).arg((t.X - 30.0) / 10.0)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    QStringList rows;
    // Lies below every body row, so the first item opens a row. Rows with nothing on them get no
    // entry and show only as a jump in the numbers.
    double y = -1.0;
    for (const Item &item : items) {
        if (item.y != y) {
            rows.append(QString::number((item.y - 200.0) / 100.0));
            y = item.y;
        }
        rows.last() += QLatin1Char('|') + item.text;
    }
    return rows;
}

// A record takes five rows: four of text and one for its separator, whose rule lies half a row
// down. Record 4 at row 5 has its rule at 9.5, and the next record starts at row 10.
QStringList RecordRows(int n, int row)
{
    const QString r = QString::number(n);
    return {QStringLiteral("%1|Record %2@0|At@20|09:07:03 05.Mar.2026@35").arg(row).arg(r),
            QStringLiteral("%1|Comment:@0|note %2@20").arg(row + 1).arg(r),
            QStringLiteral("%1|mV@0|34.0@20|59.0@35|NA@50|NA@65").arg(row + 2),
            QStringLiteral("%1|pH@0|N/A@20|6.00@35|NA@50|NA@65").arg(row + 3),
            QStringLiteral("%1.5|rule").arg(row + 4)};
}

// The head's five lines take rows 0 to 4, which is why the first record after it stands at row 5.
const QStringList HeadBlock = {
    QStringLiteral("0|rule"), // row 1, the "Channel :" row, stays empty
    QStringLiteral("2|Electrode   :@0|Ca@20|H (pH)@35|None@50|None@65"),
    QStringLiteral("3|Temp. Sens. :@0|1@20|N/A@35|N/A@50|N/A@65"),
    QStringLiteral("4|rule"),
};

TEST(LayoutTable, AllRecordsOfTheSecondListOpenWithTheHeadOfTheFirst)
{
    // Records 1 to 3 are in list 0 together with the head; list 1 holds records 4 and 5 and has no
    // head of its own.
    const measure::PageSet pages = MakePages(5, {4});
    const QList<TablePage> printed = Layout(pages, 1, 4, 5);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(Body(printed[0]), HeadBlock + RecordRows(4, 5) + RecordRows(5, 10));
}

TEST(LayoutTable, ARangeEndsBeforeTheNextRecordOrAtTheEndOfTheList)
{
    const measure::PageSet pages = MakePages(3);
    // Ending at the list's last record prints through its end, the final separator included.
    EXPECT_EQ(Body(Layout(pages, 0, 2, 3)[0]), HeadBlock + RecordRows(2, 5) + RecordRows(3, 10));
    // The separator of record 2 still belongs to the range; printing stops just before the line of
    // record 3.
    EXPECT_EQ(Body(Layout(pages, 0, 2, 2)[0]), HeadBlock + RecordRows(2, 5));
}

TEST(LayoutTable, ASeparatorOnThePageFirstRowDrawsNoRule)
{
    // 1,850 high: the body takes rows 0..13, so record 2's separator falls on row 0 of page 2.
    const QList<TablePage> printed = Layout(MakePages(3), 0, 1, 3, 1850.0);
    ASSERT_EQ(printed.size(), 2);
    QStringList first = HeadBlock + RecordRows(1, 5) + RecordRows(2, 10);
    first.removeLast(); // the separator moved on
    EXPECT_EQ(Body(printed[0]), first);
    // The separator that moved here draws nothing but still uses up row 0, so record 3 begins at
    // row 1.
    EXPECT_EQ(Body(printed[1]), RecordRows(3, 1));
    EXPECT_EQ(printed[1].Number, 2);
}

// Gives the first text that matches exactly, or null. The pointer leads into the page's own list,
// so the page must outlive it.
const TableText *Find(const TablePage &page, const QString &text)
{
    for (const TableText &t : page.Texts) {
        if (t.Text == text)
            return &t;
    }
    return nullptr;
}

TEST(LayoutTable, EveryPageHeadCarriesTitlePageDateAndTheColumnsOfItsVariant)
{
    for (const int channels : {4, 8}) {
        // The records have four channels in both rounds; with eight, the column heads must appear
        // even above columns without values.
        const QList<TablePage> printed = Layout(MakePages(3), 0, 1, 3, 1850.0, channels);
        ASSERT_EQ(printed.size(), 2);
        for (const TablePage &page : printed) {
            const QString number = QStringLiteral("Page %1").arg(page.Number);
            const TableText *title =
                Find(page, QStringLiteral("4-Channel Korvalen - Lake Report: Table"));
            ASSERT_NE(title, nullptr);
            // Centred between the margin and the printable edge: 39 bold characters are 468 wide,
            // so x is 30 + (970 - 468) / 2 = 281.
            EXPECT_DOUBLE_EQ(title->X, 30.0 + (1000.0 - 30.0 - title->Text.size() * 12.0) / 2.0);
            EXPECT_EQ(title->Style, TextStyle::Bold);
            const TableText *pageNumber = Find(page, number);
            ASSERT_NE(pageNumber, nullptr);
            // Right-aligned: "Page 1" has six characters of 10, so it ends at the printable edge.
            EXPECT_DOUBLE_EQ(pageNumber->X, 1000.0 - 60.0);
            const TableText *date = Find(page, QStringLiteral("05-Mar-2026"));
            ASSERT_NE(date, nullptr);
            EXPECT_DOUBLE_EQ(date->X, 30.0);
            EXPECT_EQ(date->Style, TextStyle::Italic);
            for (const TableText *t : {title, pageNumber, date})
                EXPECT_DOUBLE_EQ(t->Y, 0.0);

            const QList<int> columns = ColumnPositions(channels);
            ASSERT_EQ(columns.size(), channels + 1);
            for (int c = 1; c <= channels; ++c) {
                const TableText *head = Find(page, QStringLiteral("Chan %1").arg(c));
                ASSERT_NE(head, nullptr) << c;
                // Position 0 is the label column, so channel c stands at columns[c]. Channel 3 of
                // four is at 30 + 50 * 10 = 530.
                EXPECT_DOUBLE_EQ(head->X, 30.0 + columns[c] * 10.0);
                EXPECT_DOUBLE_EQ(head->Y, 100.0);
                EXPECT_EQ(head->Style, TextStyle::Bold);
            }
            EXPECT_EQ(Find(page, QStringLiteral("Chan %1").arg(channels + 1)), nullptr);
            // The thick rule under the column heads must be the first in the list. It lies 20
            // above the body, which starts at 200.
            const TableRule &rule = page.Rules.first();
            EXPECT_DOUBLE_EQ(rule.Y, 180.0);
            EXPECT_EQ(rule.Width, 3);
            EXPECT_DOUBLE_EQ(rule.X0, 30.0);
            // The sheet less two margins would be 1100 - 60 = 1040, beyond the printable 1000.
            EXPECT_DOUBLE_EQ(rule.X1, 1000.0); // the sheet less 2 m, kept on the printable area
        }
    }
    EXPECT_EQ(ColumnPositions(4), (QList<int>{0, 20, 35, 50, 65}));
    EXPECT_EQ(ColumnPositions(8), (QList<int>{0, 15, 26, 37, 48, 59, 70, 81, 92}));
}

TEST(LayoutTable, AFieldTooWideForItsRoomIsCutVisiblyNeverOverprinted)
{
    measure::PageSet pages;
    test::AppendHead(pages.At(0));
    // A file of a foreign hand: fields longer than the writer's twelve characters.
    pages.At(0).Append("Serial No.  :  \tABCDEFGHIJKLMNOPQRSTU\tSN2\t\t" + QByteArray(40, 'x'));
    test::AppendRecord(pages.At(0), 1);
    TableInput input;
    input.Pages = &pages;
    input.From = input.To = 1;
    input.Title = QStringLiteral("T");
    // A gap of one character between a field and the next.
    const TableMetrics spaced{100.0, 30.0, 10.0, 10.0, 120.0};
    const QStringList body =
        Body(LayoutTable(input, spaced, TableGeometry{1000.0, Tall, 1100.0}, Width)[0]);
    ASSERT_GT(body.size(), 5);
    // Up to the gap before "SN2" (14 characters), and up to the printable edge (32).
    EXPECT_EQ(body[4], QStringLiteral("5|Serial No.  :@0|ABCDEFGHIJKLM\u2026@20|SN2@35|%1\u2026@65")
                           .arg(QString(31, QLatin1Char('x'))));
    // The time stamp runs on over the empty columns after it.
    EXPECT_EQ(body[5], QStringLiteral("6|Record 1@0|At@20|09:07:03 05.Mar.2026@35"));
}

TEST(ColumnPitch, MakesRoomForTheWidestLabelAndFieldAndAGap)
{
    const struct
    {
        int channels;
        double charWidth; // the font's average character width
        double expected;
    } cases[] = {
        {4, 10.0, 10.0},                  // 15 positions hold 12 characters and a gap already
        {8, 10.0, (120.0 + 10.0) / 11.0}, // 11 positions do not
        {8, 12.0, 12.0},                  // a wide average: the design's columns stand
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        // The pitch is the largest of three values: the average width, label plus gap over the
        // first column's positions, and field plus gap over the other columns'. For eight channels
        // these are 10, 160 / 15 = 10.7 and 130 / 11 = 11.8, so the field decides.
        const double pitch = ColumnPitch(c.channels, c.charWidth, 150.0, 120.0, 10.0);
        EXPECT_DOUBLE_EQ(pitch, c.expected);
        const QList<int> columns = ColumnPositions(c.channels);
        // The first column has to hold the label, 150 wide, and the others a field of 120, each
        // with the gap. The last column has no neighbour and is covered by the table width below.
        for (qsizetype k = 0; k + 1 < columns.size(); ++k)
            EXPECT_GE((columns[k + 1] - columns[k]) * pitch, (k == 0 ? 150.0 : 120.0) + 10.0) << k;
        // The margin, the last column's position and one field: with four channels 30 + 65 * 10 +
        // 120 = 800.
        EXPECT_DOUBLE_EQ(TableWidth(TableMetrics{100.0, 30.0, pitch, 10.0, 120.0}, c.channels),
                         30.0 + columns.last() * pitch + 120.0);
    }
}

TEST(ReportTitle, NamesTheVariantAndTheProjectOrNoname)
{
    EXPECT_EQ(ReportTitle(4, QStringLiteral("Lake"), QStringLiteral("Table")),
              QStringLiteral("4-Channel Korvalen - Lake Report: Table"));
    // A project name of blanks counts as no name, just like the null string below.
    EXPECT_EQ(ReportTitle(4, QStringLiteral("   "), QStringLiteral("Table")),
              QStringLiteral("4-Channel Korvalen - Noname Report: Table"));
    EXPECT_EQ(ReportTitle(8, QString(), QStringLiteral("Graphic")),
              QStringLiteral("8-Channel Korvalen - Noname Report: Graphic"));
}

// Nine fields are the label and up to eight channels. Missing ones are filled with empty texts,
// and those beyond the ninth are dropped, so columns can be read by index without checking the
// length.
TEST(SplitFields, GivesNineTrimmedFields)
{
    EXPECT_EQ(SplitFields(QStringLiteral(" a \t\tb  ")),
              (QStringList{"a", "", "b", "", "", "", "", "", ""}));
    EXPECT_EQ(SplitFields(QStringLiteral("0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10")).last(),
              QStringLiteral("8"));
}

} // namespace
} // namespace korvalen::printing
