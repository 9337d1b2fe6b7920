/*
 * Finds a record by its number in the report's list pages and prepares its values for display. A
 * search picks the page, locates the record line and collects the block's fields as raw text in
 * RecordValues. Parsing and formatting come later, when a signal or a unit is chosen, so a text
 * that is no number can still be shown as it stands. Channels and temperature sensors share one
 * slot numbering, with the sensors starting at FirstTempSlot. The report is only read here.
 */
#include "report/RecordSearch.h"

#include "common/Helpers.h"
#include "common/Model.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>
#include <charconv>

namespace korvalen::report {

namespace {

const QString NotValid = QStringLiteral("Not valid");

bool IsChannelSlot(int slot)
{
    return slot >= 0 && slot < FirstTempSlot;
}

bool IsSensorSlot(int slot)
{
    return slot >= FirstTempSlot && slot < FirstTempSlot + TempSensorCount;
}

// One value line into the table, its fields taken as they stand; a line with fewer fields
// than channels leaves the missing channels empty.
void TakeValueLine(const QString &line, const ReportState &report, int channelCount,
                   RecordValues &values)
{
    // The unit is looked for in the start of the line only; a line without one leaves the values
    // untouched.
    const measure::ValueKind kind = measure::ValueKindIn(QStringView(line).left(UnitSearchWidth));
    if (kind == measure::ValueKind::None)
        return;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // What stands before the first TAB is the label. A label followed by TAB, 12, TAB, 34 gives
    // channel 0 the text "12" and channel 1 "34".
    const QStringList fields = tab < 0 ? QStringList() : line.mid(tab + 1).split(QLatin1Char('\t'));
    for (int i = 0; i < channelCount; ++i) {
        const QString field = i < fields.size() ? fields.at(i) : QString();
        const int16_t sensor = report.ChanTempSensor[static_cast<size_t>(i)];
        const ChannelKind chanKind = report.ChanKind[static_cast<size_t>(i)];
        auto &rows = values.Rows[static_cast<size_t>(i)];
        // A temperature stands in a channel's column but is stored under the sensor that channel
        // names. Where several channels name one sensor, the field of the last of them remains.
        if (kind == measure::ValueKind::Temperature) {
            if (sensor >= 1 && sensor <= TempSensorCount)
                values.Degrees[static_cast<size_t>(sensor - 1)] = field;
        } else if (chanKind != ChannelKind::None) {
            if (kind == measure::ValueKind::MilliVolts)
                rows[0] = field;
            else if (kind == measure::ValueKind::PH && chanKind == ChannelKind::PH)
                rows[1] = field;
            else if (kind == measure::ValueKind::Ppm && chanKind == ChannelKind::Ion)
                rows[1] = field;
            else if (kind == measure::ValueKind::MolPerLitre && chanKind == ChannelKind::Ion)
                rows[2] = field;
        }
    }
}

// Returns the line's index in the page, or a negative value when the page has no such record.
qsizetype FindRecordLine(const measure::Page &page, int32_t number)
{
    // The page's prefix search ignores case; a record line is spelt exactly.
    qsizetype at = page.FindRecord(number);
    while (at >= 0 && !measure::IsRecordLine(page.Bytes(at)))
        at = page.FindRecord(number, at + 1);
    return at;
}

SearchResult ReadRecord(const measure::Page &page, qsizetype start, const ReportState &report,
                        int channelCount)
{
    SearchResult result;
    result.Found = true;
    int number = 0;
    if (!measure::ParseRecordStart(page.Line(start), number, result.TimeAndDate))
        result.TimeAndDate = NotValid;
    qsizetype i = start + 1;
    // Without its comment line the block's value lines follow the record line at once; a
    // comment line is never read as a value line, whatever units its text names.
    if (i < page.LineCount() && measure::ParseCommentLine(page.Line(i), result.Comment))
        ++i;
    for (; i < page.LineCount(); ++i) {
        // The check for a record line ends a block that has no separator; otherwise the next
        // record's values would overwrite this one's.
        if (page.IsSeparatorAt(i) || measure::IsRecordLine(page.Bytes(i)))
            break;
        TakeValueLine(page.Line(i), report, channelCount, result.Values);
    }
    return result;
}

} // namespace

std::optional<int32_t> RecordNumberFromEntry(const QString &text)
{
    const QByteArray digits = text.toLatin1();
    if (digits.isEmpty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int32_t n = 0;
    // Digits beyond the 32-bit range end in an error: "2147483647" is accepted, "2147483648" gives
    // none. "007" gives 7, and "0" passes here but is turned away by SearchRecord.
    const auto [end, error] = std::from_chars(digits.constBegin(), digits.constEnd(), n);
    if (error != std::errc() || end != digits.constEnd())
        return std::nullopt;
    return n;
}

// Relies on record numbers rising from page to page. If the pages end at records 100 and 200,
// number 150 skips the first and is looked for in the second only; when it is missing there, the
// result is not found and no later page is tried.
SearchResult SearchRecord(const ReportState &report, int channelCount, int32_t number)
{
    // Keeps the channel loops inside the report's arrays, which are indexed by channel.
    channelCount = std::clamp(channelCount, 0, MaxChannels);
    if (number < 1)
        return {};
    for (int d = 0; d <= report.LastPage(); ++d) {
        const measure::Page &page = report.Pages.At(d);
        if (measure::GetPageRange(page).last < number)
            continue;
        const qsizetype start = FindRecordLine(page, number);
        if (start < 0)
            return {};
        return ReadRecord(page, start, report, channelCount);
    }
    return {};
}

std::vector<SignalEntry> SignalList(const ReportState &report, int channelCount)
{
    channelCount = std::clamp(channelCount, 0, MaxChannels);
    std::vector<SignalEntry> list;
    // Collects the sensors first, so that one named by several channels is listed once and the
    // sensors follow all channels in their own order.
    std::array<bool, TempSensorCount> named{};
    for (int i = 0; i < channelCount; ++i) {
        if (report.ChanKind[static_cast<size_t>(i)] == ChannelKind::None)
            continue;
        list.push_back({QStringLiteral("Chan. %1").arg(i + 1), i});
        const int sensor = report.ChanTempSensor[static_cast<size_t>(i)];
        if (sensor >= 1 && sensor <= TempSensorCount)
            named[static_cast<size_t>(sensor - 1)] = true;
    }
    for (int s = 1; s <= TempSensorCount; ++s) {
        if (named[static_cast<size_t>(s - 1)])
            list.push_back({QStringLiteral("Temp. %1").arg(s), TempSlotOfSensor(s)});
    }
    return list;
}

// The units of a channel are added in the order of its rows in RecordValues (mV, then pH or ppm,
// then mol/l), so a unit's position in the list can serve as the `unitRow` of UnitValueText. The
// units are filled in even without a found record; a slot that is neither channel nor sensor gives
// an empty view.
SignalView ShowSignalValue(const ReportState &report, const RecordValues &values, bool found,
                           int slot)
{
    SignalView view;
    QString text;
    if (IsChannelSlot(slot)) {
        view.Units << units::MilliVolt;
        const ChannelKind kind = report.ChanKind[static_cast<size_t>(slot)];
        if (kind == ChannelKind::PH)
            view.Units << units::PH;
        else if (kind == ChannelKind::Ion)
            view.Units << units::Ppm << units::MolPerLitre;
        text = values.Rows[static_cast<size_t>(slot)][0];
    } else if (IsSensorSlot(slot)) {
        view.Units << units::DegreeCelsius;
        text = values.Degrees[static_cast<size_t>(slot - FirstTempSlot)];
    } else {
        return view;
    }
    // The first view is always the formatted number, with the mV limits also for degrees, and
    // also for a text such as "NA".
    if (found)
        view.Value = FormatMilliVolts(LeadingSingle(text));
    return view;
}

QString UnitValueText(const RecordValues &values, int slot, int unitRow, const QString &unit)
{
    QString text;
    // A sensor has a single text, so `unitRow` matters for channels only; a row outside 0..2
    // leaves the text empty.
    if (IsChannelSlot(slot) && unitRow >= 0 && unitRow < 3)
        text = values.Rows[static_cast<size_t>(slot)][static_cast<size_t>(unitRow)];
    else if (IsSensorSlot(slot))
        text = values.Degrees[static_cast<size_t>(slot - FirstTempSlot)];
    const float v = LeadingSingle(text);
    // Tells a real zero from a text that is no number: "0.0" goes on to be formatted, while "NA"
    // also reads as 0 but is returned unchanged. The text is not trimmed, so a zero after a blank
    // or a minus sign is returned unchanged too.
    if (v == 0.0f && !text.startsWith(QLatin1Char('0')))
        return text;
    return unit == units::MolPerLitre ? FormatMolPerLitre(v) : FormatMilliVolts(v);
}

} // namespace korvalen::report
