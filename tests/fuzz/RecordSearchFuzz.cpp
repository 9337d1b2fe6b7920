// The record search over an arbitrary file: a record is found exactly when its record line
// stands in the first page whose last record is not below it, its comment and values come
// from its own block, the entry's text reads as the number it spells, and every text the
// window shows is a field of the file or a formatted finite number.
//
// Input: a control line "<channels> <separators per page> <entry>...", then the file.
#include "FuzzSupport.h"
#include "ReportFile.h"

#include "common/Model.h"
#include "report/RecordSearch.h"

#include <QRegularExpression>

#include <limits>

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::report;

namespace {

std::optional<int32_t> EntryNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    return static_cast<int32_t>(n);
}

// Where the search must find the record: page and line, or nothing.
std::pair<int, qsizetype> WhereIs(const ReportState &state, int32_t number)
{
    if (number < 1)
        return {-1, -1};
    const QByteArray prefix = "Record " + QByteArray::number(number) + '\t';
    for (int d = 0; d <= state.LastPage(); ++d) {
        const measure::Page &page = state.Pages.At(d);
        if (measure::GetPageRange(page).last < number)
            continue;
        for (qsizetype i = 0; i < page.LineCount(); ++i) {
            if (page.Bytes(i).startsWith(prefix))
                return {d, i};
        }
        return {-1, -1};
    }
    return {-1, -1};
}

// A reading as the window formats it: "0.0" or "0.00E+00".
bool IsFormatted(const QString &shown)
{
    static const QRegularExpression form(
        QStringLiteral("^-?(\\d+\\.\\d|\\d\\.\\d\\dE[+-]\\d\\d+)$"));
    return form.match(shown).hasMatch();
}

void CheckRecord(const ReportState &state, int channels, int32_t number)
{
    const SearchResult result = SearchRecord(state, channels, number);
    const auto [page, at] = WhereIs(state, number);
    FUZZ_CHECK(result.Found == (page >= 0),
               QStringLiteral("record %1 found: %2").arg(number).arg(result.Found));
    if (!result.Found)
        return;
    const measure::Page &p = state.Pages.At(page);
    // The block: the record line up to the separator, the next record line or the page's end.
    QString block;
    for (qsizetype i = at + 1; i < p.LineCount(); ++i) {
        if (p.IsSeparatorAt(i) || measure::IsRecordLine(p.Bytes(i)))
            break;
        block += p.Line(i) + QLatin1Char('\n');
    }
    const QString next = at + 1 < p.LineCount() ? p.Line(at + 1) : QString();
    const QString comment = next.startsWith(QLatin1String("Comment:\t")) ? next.mid(9) : QString();
    FUZZ_CHECK(result.Comment == comment, QStringLiteral("comment of record %1").arg(number));
    for (const auto &rows : result.Values.Rows) {
        for (const QString &text : rows)
            FUZZ_CHECK(block.contains(text), QStringLiteral("a value from outside the block"));
    }
    for (const QString &text : result.Values.Degrees)
        FUZZ_CHECK(block.contains(text), QStringLiteral("a degree from outside the block"));

    for (const SignalEntry &signal : SignalList(state, channels)) {
        FUZZ_CHECK(signal.Slot >= 0 && signal.Slot < SlotCount, QStringLiteral("signal slot"));
        const SignalView view = ShowSignalValue(state, result.Values, true, signal.Slot);
        FUZZ_CHECK(IsFormatted(view.Value), QStringLiteral("shown value ") + view.Value);
        for (int row = 0; row < view.Units.size(); ++row) {
            // A text that is no number is shown as it stands in the file.
            const QString text = UnitValueText(result.Values, signal.Slot, row, view.Units[row]);
            FUZZ_CHECK(IsFormatted(text) || block.contains(text),
                       QStringLiteral("unit value ") + text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const qsizetype eol = input.indexOf('\n');
    const QList<QByteArray> control = (eol < 0 ? input : input.left(eol)).simplified().split(' ');
    const int channels = IntegerOf(control.value(0), 4);
    ReportState state;
    LoadReport(eol < 0 ? QByteArrayView() : QByteArrayView(input).sliced(eol + 1),
               std::clamp(channels, 1, 8), std::clamp(IntegerOf(control.value(1), 0), 0, 1000),
               state);

    for (qsizetype t = 2; t < control.size(); ++t) {
        const QString entry = QString::fromLatin1(control[t]);
        const auto number = RecordNumberFromEntry(entry);
        FUZZ_CHECK(number == EntryNumber(entry), QStringLiteral("entry ") + entry);
        CheckRecord(state, channels, number.value_or(IntegerOf(control[t], 0)));
    }
    // Every record line of the first page is found.
    const measure::Page &first = state.Pages.At(0);
    for (qsizetype i = 0; i < std::min<qsizetype>(first.LineCount(), 200); ++i) {
        const qint64 n = measure::RecordNumberOf(first.Bytes(i));
        if (n > 0)
            CheckRecord(state, channels, static_cast<int32_t>(n));
    }
    return 0;
}
