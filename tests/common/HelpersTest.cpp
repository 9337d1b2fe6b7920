/*
 * Pins down the shared helpers that turn numbers, dates and paths into text and read them back.
 * Most checks run through tables of input and expected result, and the tests share no state, so a
 * case can be added without touching the others. The readers differ in strictness: LeadingNumber
 * takes what it can from the front of a text, while ReadIntegerText and ReadSingleValue accept or
 * refuse the text as a whole.
 */
#include "common/Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace korvalen {
namespace {

// The plain form has one decimal and covers sizes from the small limit up to, but not including,
// 10000: 9999 gives "9999.0" and 10000 gives "1.00E+04". Zero lies below the small limit yet stays
// plain.
TEST(Helpers, FormatReadingSwitchesToScientificOutsideTheLimits)
{
    struct Case
    {
        float value, smallLimit;
        const char *expected;
    } cases[] = {
        {0.0f, 0.01f, "0.0"},          {10000.0f, 0.01f, "1.00E+04"},
        {-0.001f, 0.01f, "-1.00E-03"}, {0.005f, 0.01f, "5.00E-03"},
        {123.456f, 0.01f, "123.5"},    {-12345.0f, 0.01f, "-1.23E+04"},
        {12345.6f, 0.01f, "1.23E+04"}, {0.01f, 0.01f, "0.0"}, // the small limit itself is plain
        {9999.0f, 0.01f, "9999.0"},    {40.078f, 0.0001f, "40.1"},
        {0.001f, 0.1f, "1.00E-03"},    {-0.04f, 0.01f, "0.0"}, // no "-0.0"
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatReading(c.value, 0.0f, c.smallLimit, 10000.0f),
                  QString::fromLatin1(c.expected))
            << c.value;
    }
}

// The exponent form starts where seven digits no longer hold the whole part: 9999999 stays plain,
// 12345678 is rounded to 1.234568E+07. On the small side 0.0001 is still plain and 0.00001 becomes
// 1E-05.
TEST(Helpers, FormatGeneralGivesTheShortestFormWithSevenDigits)
{
    struct Case
    {
        float value;
        const char *expected;
    } cases[] = {
        {40.078f, "40.078"}, {-123.4567f, "-123.4567"},
        {1e-05f, "1E-05"},   {-12345678.0f, "-1.234568E+07"},
        {0.0001f, "0.0001"}, {9999999.0f, "9999999"},
        {1e+07f, "1E+07"},   {10.0f, "10"},
        {0.5f, "0.5"},       {0.0f, "0"},
        {894.0f, "894"},     {-0.1f, "-0.1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatGeneral(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

// Blanks, tabs and line feeds are skipped even inside a number, so " 1 2.5x" gives 12.5, but a
// carriage return ends it. D serves as an exponent letter like E, and an exponent without digits
// is dropped: "1E" gives 1.
TEST(Helpers, LeadingNumberReadsUpToTheFirstForeignCharacter)
{
    struct Case
    {
        const char *text;
        double expected;
    } cases[] = {
        {" 1 2.5x", 12.5}, {"-3E2", -300}, {"1D1", 10},    {"abc", 0},   {"\t4\n2", 42},
        {"", 0},           {"+.5", 0.5},   {"1E", 1},      {"1e-", 1},   {"--1", 0},
        {"1.2.3", 1.2},    {"7-2", 7},     {"1E5.5", 1e5}, {"1e999", 0}, {"\r5", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.expected) << c.text;

    // A number too large for a double is no value at all; one too small for it is 0.
    for (const char *huge : {"1E400", "-1e999", " 1 0E30 8", "0.1E310"})
        EXPECT_FALSE(ReadLeadingNumber(QString::fromLatin1(huge))) << huge;
    // The size of the whole value counts, not that of the exponent: "0E99999" is plain zero, and
    // "1000E-330x" is 1e-327, below the smallest double.
    for (const char *tiny : {"1E-400", "-123E-999", "0E99999", "1000E-330x"})
        EXPECT_EQ(ReadLeadingNumber(QString::fromLatin1(tiny)), 0.0) << tiny;
    EXPECT_EQ(ReadLeadingNumber(QStringLiteral("1.5E308")), 1.5e308);
}

TEST(Helpers, RoundToInt16RoundsHalvesToEvenAndSaturates)
{
    EXPECT_EQ(RoundToInt16(2.5), 2);
    EXPECT_EQ(RoundToInt16(3.5), 4);
    EXPECT_EQ(RoundToInt16(-2.5), -2);
    EXPECT_EQ(RoundToInt16(1e9), 32767);
    EXPECT_EQ(RoundToInt16(-1e9), -32768);
    // A NaN compares false with both limits, so clamping by comparison alone would let it through.
    EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Unlike LeadingNumber, the whole text must be a number, so "3 4", "1e" and "1D2" fail.
// Out-of-range values are refused instead of saturated as in RoundToInt16: "32767.5" fails, while
// "2.5" rounds to the even 2.
TEST(Helpers, ReadIntegerTextLeavesTheOutputAloneOnFailure)
{
    struct Case
    {
        const char *text;
        bool ok;
        int16_t expected; // the result, or the untouched 99
    } cases[] = {
        // "." is the only decimal separator, and there are no group separators.
        {"2.5", true, 2},       {"3.5", true, 4},       {" -7 ", true, -7},
        {"32767", true, 32767}, {"x", false, 99},       {"", false, 99},
        {"40000", false, 99},   {"32767.5", false, 99}, {"-32768", true, -32768},
        {"1e3", true, 1000},    {"inf", false, 99},     {"3 4", false, 99},
        {"1,5", false, 99},     {"1,000", false, 99},   {"+4.", true, 4},
        {"1E400", false, 99},   {"1e", false, 99},      {".", false, 99},
        {"0x10", false, 99},    {"1D2", false, 99},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so that a result of the case before cannot pass for an untouched
        // value.
        int16_t out = 99;
        EXPECT_EQ(ReadIntegerText(QString::fromLatin1(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    // One variable runs through the following reads: after -0.25 is stored, five refused texts
    // must leave it so.
    float f = 1.5f;
    EXPECT_TRUE(ReadSingleValue(QStringLiteral("-0.25"), f));
    EXPECT_FLOAT_EQ(f, -0.25f);
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("1e40"), f)); // beyond a single float
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("mV"), f));
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("39,6"), f));
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("1,500"), f));
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("nan"), f));
    EXPECT_FLOAT_EQ(f, -0.25f);
    EXPECT_TRUE(ReadSingleValue(QStringLiteral("1E-400"), f)); // below a double: 0
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(ReadSingleValue(QStringLiteral(" .5e+1\t"), f));
    EXPECT_FLOAT_EQ(f, 5.0f);
}

// QString::trimmed would not do here: it strips the no-break space U+00A0, which must stay, and
// leaves the control character \x0F, which must go.
TEST(Helpers, TrimControlCharsStripsOnlyTheEnds)
{
    EXPECT_EQ(TrimControlChars(QStringLiteral(" \t\x0F a  b\r\n")), QStringLiteral("a  b"));
    EXPECT_EQ(TrimControlChars(QStringLiteral(" \t \t")), QString());
    EXPECT_EQ(TrimControlChars(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0"));
}

TEST(Helpers, SortPairsKeepsEveryValueWithItsKey)
{
    std::vector<float> keys = {9, 3, 1, 3, 2, 0};
    std::vector<float> values = {-1, 30, 10, 31, 20, -2};
    // Both bounds are included. The 9 in front and the 0 behind would move if the sort reached
    // past them.
    SortPairs(1, 4, keys.data(), values.data()); // only indexes 1..4
    EXPECT_EQ(keys, (std::vector<float>{9, 1, 2, 3, 3, 0}));
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(values[5], -2);
    std::vector<std::pair<float, float>> pairs;
    for (int i = 1; i <= 4; ++i)
        pairs.emplace_back(keys[i], values[i]);
    std::sort(pairs.begin(), pairs.end()); // equal keys may come in either order
    EXPECT_EQ(pairs, (std::vector<std::pair<float, float>>{{1, 10}, {2, 20}, {3, 30}, {3, 31}}));
}

// The three stamps differ in small ways: FormatHeadStamp puts two blanks before the date, and
// FormatClock drops the leading zero of the hour. ParseStamp reads the form of FormatStamp and
// returns an invalid date for "05.03.2026".
TEST(Helpers, DateTextsAreEnglishWhateverTheLocale)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(FormatStamp(t), QStringLiteral("09:07:03 05.Mar.2026"));
    EXPECT_EQ(FormatHeadStamp(t), QStringLiteral("09:07:03  05.Mar.2026"));
    EXPECT_EQ(FormatClock(t), QStringLiteral("9:07:03 05.Mar.2026"));
    EXPECT_EQ(FormatDateOnly(t), QStringLiteral("05.Mar.2026"));
    EXPECT_EQ(ParseStamp(QStringLiteral("09:07:03 05.Mar.2026")), t);
    EXPECT_FALSE(ParseStamp(QStringLiteral("05.03.2026")).isValid());
}

TEST(Helpers, JoinPathPutsExactlyOneSeparator)
{
    EXPECT_EQ(JoinPath(QStringLiteral("/opt/app"), QStringLiteral("SetupHlp.txt")),
              QStringLiteral("/opt/app/SetupHlp.txt"));
    // The root already ends in a separator, so none is added.
    EXPECT_EQ(JoinPath(QStringLiteral("/"), QStringLiteral("SetupHlp.txt")),
              QStringLiteral("/SetupHlp.txt"));
    EXPECT_FALSE(FileExists(QStringLiteral("/nonexistent/korvalen/file")));
}

} // namespace
} // namespace korvalen
