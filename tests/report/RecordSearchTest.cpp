// Finding a record in the list pages and the texts shown for its signals.
#include "report/RecordSearch.h"

#include "SearchFixture.h"

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

class RecordSearchTest : public testing::Test
{
protected:
    void SetUp() override { test::FillSearchReport(report); }
    ReportState report;
};

QString Padded(const char *text)
{
    return QString::fromLatin1(text).leftJustified(measure::FieldWidth);
}

TEST_F(RecordSearchTest, FindsRecord35OnTheSecondPageWithItsTimeCommentAndValues)
{
    const SearchResult r = SearchRecord(report, 4, 35);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.TimeAndDate, QStringLiteral("10:15:30 18.Dec.2026"));
    EXPECT_EQ(r.Comment, QStringLiteral("after buffer change"));
    // Fields as they stand, blanks and all; the ion channel's rows are mV, ppm, mol/l.
    EXPECT_EQ(r.Values.Rows[0][0], Padded("0.05"));
    EXPECT_EQ(r.Values.Rows[0][1], Padded("2004"));
    EXPECT_EQ(r.Values.Rows[0][2], Padded("0.05"));
    // The pH channel takes mV and pH, never the "N/A" of its ppm and mol/l fields.
    EXPECT_EQ(r.Values.Rows[1][0], Padded("-120.5"));
    EXPECT_EQ(r.Values.Rows[1][1], Padded("6.86"));
    EXPECT_TRUE(r.Values.Rows[1][2].isEmpty());
    // The channel without electrode keeps nothing; the Redox channel only its mV text.
    for (const QString &text : r.Values.Rows[2])
        EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(r.Values.Rows[3][0], Padded("NA"));
    EXPECT_TRUE(r.Values.Rows[3][1].isEmpty());
    EXPECT_EQ(r.Values.Degrees[0], Padded("25.3"));
    EXPECT_EQ(r.Values.Degrees[1], Padded("-0.0"));
    EXPECT_TRUE(r.Values.Degrees[2].isEmpty());
}

TEST_F(RecordSearchTest, ReportsNotFoundForNumbersNoPageHolds)
{
    // 20 is missing from a page whose range covers it; 37 lies beyond every page.
    for (const int32_t number : {0, -1, 20, 37, 2147483647})
        EXPECT_FALSE(SearchRecord(report, 4, number).Found) << number;
    EXPECT_FALSE(SearchRecord(ReportState{}, 4, 1).Found);
}

TEST_F(RecordSearchTest, ACommentNamingARecordOrHoldingDashesNeitherStartsNorEndsOne)
{
    const SearchResult nine = SearchRecord(report, 4, 9);
    ASSERT_TRUE(nine.Found);
    EXPECT_EQ(nine.TimeAndDate, QStringLiteral("10:09:00 18.Dec.2026"));
    const SearchResult eight = SearchRecord(report, 4, 8);
    ASSERT_TRUE(eight.Found);
    EXPECT_EQ(eight.Comment, QStringLiteral("pH Record 9\tnext ---- mV"));
    // The comment line names "pH" and "mV" without being a value line, and its dashes do not
    // end the record: its value lines follow.
    EXPECT_EQ(eight.Values.Rows[0][0], Padded("-8.5"));
    EXPECT_EQ(eight.Values.Rows[1][1], Padded("7.08"));
    EXPECT_EQ(eight.Values.Degrees[0], Padded("28.0"));
}

TEST_F(RecordSearchTest, ARecordEndsAtItsSeparatorOrTheNextRecordLine)
{
    // The last record of page 0 ends at its separator; record 5, which lost its separator,
    // at record 6's first line: neither takes a later record's values.
    const struct
    {
        int32_t number;
        const char *milliVolts;
        const char *degrees;
    } cases[] = {{34, "-34.5", "24.0"}, {5, "-5.5", "25.0"}, {4, "-4.5", "24.0"}};
    for (const auto &c : cases) {
        const SearchResult r = SearchRecord(report, 4, c.number);
        ASSERT_TRUE(r.Found) << c.number;
        EXPECT_EQ(r.Values.Rows[0][0], Padded(c.milliVolts)) << c.number;
        EXPECT_EQ(r.Values.Degrees[0], Padded(c.degrees)) << c.number;
    }
}

TEST_F(RecordSearchTest, ARecordWithoutAtOrCommentLineIsStillRead)
{
    const SearchResult r = SearchRecord(report, 4, 6);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.TimeAndDate, QStringLiteral("Not valid"));
    EXPECT_TRUE(r.Comment.isEmpty());
    EXPECT_EQ(r.Values.Rows[0][0], Padded("-6.5"));
}

TEST_F(RecordSearchTest, AShortValueLineLeavesTheMissingChannelsEmpty)
{
    report.ChanKind[5] = ChannelKind::Redox;
    const SearchResult r = SearchRecord(report, 8, 35);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Values.Rows[0][0], Padded("0.05"));
    EXPECT_TRUE(r.Values.Rows[5][0].isEmpty());
}

TEST(RecordNumberFromEntry, TakesDigitsUpToThe32BitRange)
{
    const struct
    {
        const char *text;
        std::optional<int32_t> number;
    } cases[] = {{"35", 35},
                 {"035", 35},
                 {"0", 0},
                 {"2147483647", 2147483647},
                 {"", std::nullopt},
                 {"2147483648", std::nullopt},
                 {"99999999999999999999", std::nullopt},
                 {"3 5", std::nullopt},
                 {"-3", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordNumberFromEntry(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST_F(RecordSearchTest, SignalListNamesChannelsInUseThenTheirSensors)
{
    const auto captions = [](const std::vector<SignalEntry> &list) {
        QStringList out;
        for (const SignalEntry &e : list)
            out << QStringLiteral("%1=%2").arg(e.Caption).arg(e.Slot);
        return out.join(QLatin1Char(' '));
    };
    // A sensor named twice is listed once; channels past the variant's count do not count.
    report.ChanKind[3] = ChannelKind::Ion;
    report.ChanTempSensor[3] = 1;
    report.ChanKind[6] = ChannelKind::PH;
    report.ChanTempSensor[6] = 4;
    report.ChanTempSensor[2] = 3; // a channel without electrode names no sensor
    EXPECT_EQ(captions(SignalList(report, 4)),
              QStringLiteral("Chan. 1=0 Chan. 2=1 Chan. 4=3 Temp. 1=8 Temp. 2=9"));
    EXPECT_EQ(captions(SignalList(report, 8)),
              QStringLiteral("Chan. 1=0 Chan. 2=1 Chan. 4=3 Chan. 7=6 Temp. 1=8 Temp. 2=9 "
                             "Temp. 4=11"));
    EXPECT_TRUE(SignalList(ReportState{}, 8).empty());
}

TEST_F(RecordSearchTest, ShowSignalValueListsTheKindsUnitsAndFormatsTheFirst)
{
    const RecordValues values = SearchRecord(report, 4, 35).Values;
    const struct
    {
        int slot;
        const char *units;
        const char *value;
    } cases[] = {
        {0, "mV ppm mol/l", "0.1"}, {1, "mV pH", "-120.5"}, {3, "mV", "0.0"}, // "NA" reads 0
        {8, "\u00B0C", "25.3"},     {9, "\u00B0C", "0.0"},
    };
    for (const auto &c : cases) {
        const SignalView view = ShowSignalValue(report, values, true, c.slot);
        EXPECT_EQ(view.Units.join(QLatin1Char(' ')), QString::fromUtf8(c.units)) << c.slot;
        EXPECT_EQ(view.Value, QString::fromLatin1(c.value)) << c.slot;
    }
    // Before any record is found there is nothing to show but the units.
    const SignalView empty = ShowSignalValue(report, RecordValues{}, false, 0);
    EXPECT_EQ(empty.Units.size(), 3);
    EXPECT_TRUE(empty.Value.isEmpty());
}

TEST_F(RecordSearchTest, UnitValueFormatsNumbersAndShowsOtherTextsAsTheyStand)
{
    RecordValues values = SearchRecord(report, 4, 35).Values;
    values.Rows[1][1] = QStringLiteral("0");
    values.Rows[1][2] = QStringLiteral("Error");
    const struct
    {
        int slot;
        int row;
        const char *unit;
        const char *shown;
    } cases[] = {
        {0, 2, "mol/l", "5.00E-02"}, // between 0.01 and 0.1: scientific only under mol/l
        {0, 0, "mV", "0.1"},
        {0, 1, "ppm", "2004.0"},
        {3, 0, "mV", "NA          "}, // not a number: as it stands
        {1, 1, "pH", "0.0"},          // reads 0 and begins with "0": a number
        {1, 2, "mol/l", "Error"},
        {2, 0, "mV", ""},
        {9, 0, "\u00B0C", "-0.0        "}, // reads 0 without beginning with "0"
        {8, 0, "\u00B0C", "25.3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnitValueText(values, c.slot, c.row, QString::fromUtf8(c.unit)),
                  QString::fromLatin1(c.shown))
            << c.slot << " " << c.unit;
    }
}

// Regression: a value beyond the single-float range read as infinite and showed as "INF".
TEST_F(RecordSearchTest, ANumberBeyondTheFloatRangeIsNoReading)
{
    RecordValues values = SearchRecord(report, 4, 35).Values;
    values.Rows[0][0] = QStringLiteral("1E39");
    values.Rows[0][1] = QStringLiteral("-4e38");
    EXPECT_EQ(ShowSignalValue(report, values, true, 0).Value, QStringLiteral("0.0"));
    EXPECT_EQ(UnitValueText(values, 0, 0, QStringLiteral("mV")), QStringLiteral("1E39"));
    EXPECT_EQ(UnitValueText(values, 0, 1, QStringLiteral("ppm")), QStringLiteral("-4e38"));
}

} // namespace
} // namespace korvalen::report
