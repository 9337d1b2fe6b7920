// The stored list values over arbitrary text: the field reader and the leading-number rule as a
// plain second reading states them, the three line parsers with their fallbacks, and the round
// trip of whatever they accepted (written, read again, equal to its value rounded to the 7
// significant digits the lists keep).
#include "FuzzSupport.h"

#include "common/Cp1252.h"
#include "common/Helpers.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

// Strips every character up to code 32 from both ends, so tabs and control characters go as well
// as blanks, while a no-break space (160) stays. Text made only of such characters becomes empty.
QString Trimmed(QString text)
{
    while (!text.isEmpty() && text.front().unicode() <= 32)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    return text;
}

// Fields are cut at 0x0F and counted from 1; a number outside the list gives an empty text. Part 1
// ends at the first semicolon and any other part is all that follows it, so "a;b;c" gives "a" and
// "b;c". A field without a semicolon is returned whole for either part.
QString FieldOf(const QString &value, int field, int part)
{
    const QStringList fields = value.split(QChar(0x0F));
    if (field < 1 || field > fields.size())
        return {};
    const QString &f = fields[field - 1];
    const qsizetype semi = f.indexOf(u';');
    if (semi < 0)
        return Trimmed(f);
    return Trimmed(part == 1 ? f.left(semi) : f.mid(semi + 1));
}

// The leading-number rule, scanned plainly.
std::optional<double> NumberOf(const QString &text)
{
    // Blanks, tabs and LFs are dropped anywhere in the text, not just at its ends, so "1 2" reads
    // as 12.
    QString s = text;
    s.remove(u' ').remove(u'\t').remove(u'\n');
    std::string number;
    qsizetype i = 0;
    const auto digitAt = [&](qsizetype at) {
        return at < s.size() && s[at] >= u'0' && s[at] <= u'9';
    };
    // std::from_chars refuses a leading plus, so only a minus is copied.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    int intDigits = 0;    // significant digits before the point
    int leadingZeros = 0; // zeros after the point before the first significant digit
    bool significant = false;
    for (; digitAt(i); ++i) {
        number += static_cast<char>(s[i].unicode());
        digits = true;
        significant = significant || s[i] != u'0';
        // Zeros in front do not count: "0012" gives 2.
        intDigits += significant ? 1 : 0;
    }
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        for (++i; digitAt(i); ++i) {
            number += static_cast<char>(s[i].unicode());
            digits = true;
            // With "0.003" this ends at 2. Once a significant digit has been seen, later zeros no
            // longer count.
            if (!significant && s[i] == u'0')
                ++leadingZeros;
            significant = significant || s[i] != u'0';
        }
    }
    // Text without a digit is zero, not a failure: "", "-" and "abc" all read as 0. An empty
    // result is kept for numbers that are too large.
    if (!digits)
        return 0.0;
    long long exponent = 0;
    // D marks an exponent just as E does. std::from_chars knows only E, so the letter is written
    // as 'e' below whichever one was read.
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype j = i + 1;
        std::string e;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            e += static_cast<char>(s[j++].unicode());
        bool any = false;
        for (; digitAt(j); ++j) {
            e += static_cast<char>(s[j].unicode());
            // The cap keeps a long run of exponent digits from overflowing the integer. The exact
            // value no longer matters there, as this copy only serves to tell too large from too
            // small.
            exponent = std::min<long long>(exponent * 10 + (s[j].unicode() - '0'), 1'000'000'000);
            any = true;
        }
        // An exponent letter with no digits after it is not part of the number: "5E" and "5E+"
        // both read as 5.
        if (any) {
            number += 'e' + e;
            if (e[0] == '-')
                exponent = -exponent;
        } else {
            exponent = 0;
        }
    }
    double v = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
    // std::from_chars reports the same error for too large and too small and leaves v alone, so
    // the size has to be worked out from the digits counted above.
    if (error == std::errc::result_out_of_range) {
        if (!significant)
            return 0.0;
        // The power of ten of the first significant digit. "123e400" gives 400 + 3 - 1 = 402,
        // which is too large; "0.001e-400" gives -400 - 2 - 1 = -403, which shrinks to zero.
        const long long order =
            intDigits > 0 ? exponent + intDigits - 1 : exponent - leadingZeros - 1;
        if (order > 0)
            return std::nullopt;
        // A number too small to hold keeps its sign as a signed zero, because SameBits tells the
        // two zeros apart.
        return number.front() == '-' ? -0.0 : 0.0;
    }
    // The scanner copies only what std::from_chars accepts, so anything left unread means the
    // scanner itself went wrong, not the code under test.
    FUZZ_CHECK(error == std::errc() && end == number.data() + number.size(),
               QStringLiteral("the plain scanner built ") + QString::fromStdString(number));
    return v;
}

std::optional<float> SingleOf(const std::optional<double> &v)
{
    // The comparison is written negated so that a NaN is refused too. The range is tested before
    // the cast, since casting a double beyond float's range is undefined; 1e39 therefore gives no
    // value.
    if (!v || !(std::fabs(*v) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<float> FieldSingle(const QString &value, int field, int part)
{
    // A missing or wordy field comes out as 0 here; only a number too large for a float gives no
    // value.
    return SingleOf(NumberOf(FieldOf(value, field, part)));
}

// What the file gives back for a value: the lists keep 7 significant digits.
float Stored(float v)
{
    // Six digits after the point make seven in all: 1.23456789 is written as 1.234568e+00. The
    // text has no terminating zero, so the returned end is what bounds the second read.
    char text[32];
    const char *end = std::to_chars(text, text + sizeof text, static_cast<double>(v),
                                    std::chars_format::scientific, 6)
                          .ptr;
    double back = 0;
    std::from_chars(text, end, back);
    return static_cast<float>(back);
}

bool SameBits(float a, float b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

void CheckFields(const QString &value)
{
    // The first fields and the last ones: a long list repeats itself in between.
    const int fields = static_cast<int>(value.count(QChar(0x0F))) + 1;
    // Starts below 1 and runs one past the last field, so that numbers outside the list are
    // checked as well.
    for (int field = -1; field <= fields + 1; ++field) {
        // With 40 fields the loop jumps from 24 to 37 and goes on to 41. The bound of 30 puts the
        // target at 28 or more, so the jump always leads forward and happens once.
        if (field == 24 && fields > 30)
            field = fields - 3;
        for (int part = 1; part <= 2; ++part) {
            FUZZ_CHECK(GetListField(value, field, part) == FieldOf(value, field, part),
                       QStringLiteral("field %1 part %2").arg(field).arg(part));
        }
        const QString text = FieldOf(value, field, 1);
        const auto got = ReadLeadingNumber(text);
        const auto want = NumberOf(text);
        FUZZ_CHECK(got.has_value() == want.has_value() && (!got || SameBits(*got, *want)),
                   QStringLiteral("\"%1\" reads %2, should read %3")
                       .arg(text, got ? QString::number(*got, 'g', 17) : QStringLiteral("none"),
                            want ? QString::number(*want, 'g', 17) : QStringLiteral("none")));
    }
}

// Starting values a parser would not produce by itself for an empty line, so that a field it fails
// to set, or sets when it should not, shows up in the comparison.
ElectrodeRecord Sample()
{
    ElectrodeRecord r;
    r.ElectrodeType = QStringLiteral("Old");
    r.MolarMass = 5.0f;
    r.ElectrodeSerial = QStringLiteral("old");
    r.TempSensor = 3;
    return r;
}

void CheckElectrode(const QString &value)
{
    ElectrodeRecord got = Sample();
    ParseElectrodeLine(value, got);
    ElectrodeRecord want = Sample();
    // The molar mass is left out on purpose of the comparison: a refused line must leave it at the
    // sample's 5.
    const auto reset = [&want] {
        want.ElectrodeType = want.RefElectrodeType = QStringLiteral("None");
        want.ElectrodeSerial.clear();
        want.RefElectrodeSerial.clear();
        want.TempSensor = 0;
    };
    const QString mass = FieldOf(value, 5, 1);
    const auto massValue = SingleOf(NumberOf(mass));
    const auto sensor = NumberOf(FieldOf(value, 6, 1));
    // Words in the mass or sensor field do not refuse the line, as they read as 0. Refusal takes
    // an empty line, a mass beyond float's range or a sensor number beyond double's.
    if (value.isEmpty() || (mass.toUpper() != QLatin1String("N/A") && !massValue) || !sensor) {
        reset();
    } else {
        want.ElectrodeType = FieldOf(value, 1, 1);
        want.ElectrodeSerial = FieldOf(value, 2, 1);
        want.RefElectrodeType = FieldOf(value, 3, 1);
        want.RefElectrodeSerial = FieldOf(value, 4, 1);
        // Reading *massValue is allowed because the test above lets a line without a value through
        // only when the field says N/A.
        want.MolarMass = mass.toUpper() == QLatin1String("N/A") ? 0.0f : *massValue;
        const int16_t n = RoundToInt16(*sensor);
        // A sensor number outside 0 to 4 becomes 0 and the rest of the line still counts: 7 gives
        // sensor 0.
        want.TempSensor = n >= 0 && n <= 4 ? n : 0;
    }
    FUZZ_CHECK(got.ElectrodeType == want.ElectrodeType &&
                   got.ElectrodeSerial == want.ElectrodeSerial &&
                   got.RefElectrodeType == want.RefElectrodeType &&
                   got.RefElectrodeSerial == want.RefElectrodeSerial &&
                   SameBits(got.MolarMass, want.MolarMass) && got.TempSensor == want.TempSensor,
               QStringLiteral("electrode line read as %1 / %2 / %3")
                   .arg(got.ElectrodeType)
                   .arg(got.MolarMass)
                   .arg(got.TempSensor));

    // What was read is written and read back the same, through the file's bytes.
    ElectrodeRecord again;
    // Runs for refused lines too, so the reset record with its "None" types must also survive
    // being written and read.
    ParseElectrodeLine(FromCp1252(ToCp1252(ElectrodeLine(got))), again);
    FUZZ_CHECK(again.ElectrodeType == got.ElectrodeType &&
                   again.ElectrodeSerial == got.ElectrodeSerial &&
                   again.RefElectrodeType == got.RefElectrodeType &&
                   again.RefElectrodeSerial == got.RefElectrodeSerial &&
                   again.MolarMass == Stored(got.MolarMass) && again.TempSensor == got.TempSensor,
               QStringLiteral("electrode round trip: %1 became %2")
                   .arg(got.MolarMass, 0, 'g', 9)
                   .arg(again.MolarMass, 0, 'g', 9));
}

CalibrationRecord SampleCalibration()
{
    CalibrationRecord r;
    r.CalibDate = QStringLiteral("old");
    r.CalibPointCount = 3;
    r.CalibUnit = 1;
    r.CalibStandards.fill(9);
    r.CalibMilliVolts.fill(9);
    return r;
}

void CheckCalibration(const QString &value)
{
    CalibrationRecord got = SampleCalibration();
    ParseCalibrationLine(value, got);
    CalibrationRecord want = SampleCalibration();
    // Only the count and the unit are cleared. The date and any points already taken over stay,
    // and the comparison below expects them to.
    const auto uncalibrate = [&want] {
        want.CalibPointCount = 0;
        want.CalibUnit = 0;
    };
    const auto count = NumberOf(FieldOf(value, 2, 1));
    const auto unit = FieldSingle(value, 3, 1);
    // The date is taken before the numbers are judged, so a refused line still replaces it; only
    // an empty line keeps the old one.
    if (!value.isEmpty())
        want.CalibDate = FieldOf(value, 1, 1);
    if (value.isEmpty() || !count || !unit) {
        uncalibrate();
    } else {
        const int16_t n = RoundToInt16(*count);
        want.CalibPointCount = n;
        want.CalibUnit = *unit;
        bool failed = false;
        // A count above MaxCalibPoints still fills every slot before the line is refused below,
        // and a negative one fills none. Point 0 sits in field 4, behind date, count and unit.
        for (int i = 0; i < std::clamp<int>(n, 0, MaxCalibPoints) && !failed; ++i) {
            const auto standard = FieldSingle(value, i + 4, 1);
            const auto mv = FieldSingle(value, i + 4, 2);
            failed = !standard || !mv;
            // A pair is stored only when both halves can be read. The points before a bad pair
            // keep their new values.
            if (!failed) {
                want.CalibStandards[i] = *standard;
                want.CalibMilliVolts[i] = *mv;
            }
        }
        if (failed || n < 0 || n > MaxCalibPoints)
            uncalibrate();
    }
    bool same = got.CalibDate == want.CalibDate && got.CalibPointCount == want.CalibPointCount &&
                SameBits(got.CalibUnit, want.CalibUnit);
    // Covers every slot, not just those within the count, so untouched ones must still hold the
    // sample's 9.
    for (int i = 0; i < MaxCalibPoints; ++i) {
        same = same && SameBits(got.CalibStandards[i], want.CalibStandards[i]) &&
               SameBits(got.CalibMilliVolts[i], want.CalibMilliVolts[i]);
    }
    FUZZ_CHECK(same, QStringLiteral("calibration line read as %1 points, unit %2")
                         .arg(got.CalibPointCount)
                         .arg(got.CalibUnit));
    FUZZ_CHECK(got.CalibPointCount >= 0 && got.CalibPointCount <= MaxCalibPoints,
               QStringLiteral("a calibration of %1 points").arg(got.CalibPointCount));

    // An uncalibrated record is not put through the round trip.
    if (got.CalibPointCount == 0)
        return;
    CalibrationRecord again;
    ParseCalibrationLine(FromCp1252(ToCp1252(CalibrationLine(got))), again);
    same = again.CalibDate == got.CalibDate && again.CalibPointCount == got.CalibPointCount &&
           again.CalibUnit == Stored(got.CalibUnit);
    for (int i = 0; i < got.CalibPointCount; ++i) {
        same = same && again.CalibStandards[i] == Stored(got.CalibStandards[i]) &&
               again.CalibMilliVolts[i] == Stored(got.CalibMilliVolts[i]);
    }
    FUZZ_CHECK(same, QStringLiteral("calibration round trip"));
}

using Pairs = std::vector<std::pair<float, float>>; // reading, temperature

// The reading goes first so that pairs order by reading and then by temperature, although the line
// lists the temperature first.
Pairs PairsOf(const TempSensorMatrix &m)
{
    Pairs p;
    for (int i = 0; i < m.TempMatrixCount; ++i)
        p.push_back({m.TempMatrixReadings[i], m.TempMatrixTemps[i]});
    return p;
}

bool SortedByReading(const Pairs &p)
{
    return std::is_sorted(p.begin(), p.end(),
                          [](const auto &a, const auto &b) { return a.first < b.first; });
}

void CheckMatrix(const QString &value)
{
    TempSensorMatrix got;
    // Makes leftovers visible: a refused line must replace these temperatures with the default
    // matrix.
    got.TempMatrixTemps.fill(7);
    const bool used = ParseMatrixLine(value, got);

    const auto count = NumberOf(FieldOf(value, 1, 1));
    const int16_t n = count ? RoundToInt16(*count) : -1;
    Pairs want;
    // A count of 0 is accepted and gives an empty matrix, but an empty line is refused although
    // its count would read as 0 as well.
    bool valid = !value.isEmpty() && count && n >= 0 && n <= MaxMatrixPoints;
    for (int i = 0; valid && i < n; ++i) {
        // Point 0 sits in field 2, behind the count. A count larger than the points listed is not
        // refused for that: each missing field reads as the pair 0;0.
        const auto temp = FieldSingle(value, i + 2, 1);
        const auto reading = FieldSingle(value, i + 2, 2);
        valid = temp && reading;
        if (valid)
            want.push_back({*reading, *temp});
    }
    FUZZ_CHECK(used == valid, QStringLiteral("matrix line used: %1").arg(used));
    if (!valid) {
        const TempSensorMatrix d = DefaultTempMatrix();
        FUZZ_CHECK(got.TempMatrixCount == d.TempMatrixCount &&
                       got.TempMatrixTemps == d.TempMatrixTemps &&
                       got.TempMatrixReadings == d.TempMatrixReadings,
                   QStringLiteral("a refused matrix line is not the default matrix"));
        return;
    }
    Pairs have = PairsOf(got);
    // The order has to be checked here, because the sort below would hide a matrix that came back
    // unsorted.
    FUZZ_CHECK(got.TempMatrixCount == n && SortedByReading(have),
               QStringLiteral("matrix of %1 points, sorted: %2")
                   .arg(got.TempMatrixCount)
                   .arg(SortedByReading(have)));
    const auto byBits = [](const auto &a, const auto &b) {
        return std::make_pair(a.first, a.second) < std::make_pair(b.first, b.second);
    };
    // The line may list its points in any order, so both sides are sorted the same way. Duplicates
    // stay in and must match in number.
    std::sort(have.begin(), have.end(), byBits);
    std::sort(want.begin(), want.end(), byBits);
    FUZZ_CHECK(have == want, QStringLiteral("the matrix's points are not the line's points"));

    // Points that differ only beyond the stored digits come back with equal readings, and the
    // reader's exchange sort need not keep such ties in the order they were written: each point
    // comes back rounded to the stored digits, in ascending order of reading.
    TempSensorMatrix again;
    FUZZ_CHECK(ParseMatrixLine(FromCp1252(ToCp1252(MatrixLine(got))), again) &&
                   again.TempMatrixCount == got.TempMatrixCount,
               QStringLiteral("matrix round trip refused"));
    Pairs back = PairsOf(again);
    Pairs stored;
    // Rounding comes before the sort, since it can turn two different readings into a tie that the
    // temperature then decides.
    for (const auto &[reading, temp] : PairsOf(got))
        stored.push_back({Stored(reading), Stored(temp)});
    FUZZ_CHECK(SortedByReading(back), QStringLiteral("matrix round trip not sorted by reading"));
    std::sort(back.begin(), back.end(), byBits);
    std::sort(stored.begin(), stored.end(), byBits);
    for (size_t i = 0; i < back.size(); ++i) {
        FUZZ_CHECK(back[i] == stored[i],
                   QStringLiteral("matrix round trip point %1: %2;%3 came back as %4;%5")
                       .arg(i)
                       .arg(stored[i].second, 0, 'g', 9)
                       .arg(stored[i].first, 0, 'g', 9)
                       .arg(back[i].second, 0, 'g', 9)
                       .arg(back[i].first, 0, 'g', 9));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One decoded text serves all four checks. The fields come first because the expectations of
    // the other three are built on FieldOf and NumberOf, and a failed check ends the run.
    const QString value = FromCp1252(Bytes(data, size));
    CheckFields(value);
    CheckElectrode(value);
    CheckCalibration(value);
    CheckMatrix(value);
    return 0;
}
