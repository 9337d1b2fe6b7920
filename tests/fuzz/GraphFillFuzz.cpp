// The report graph over an arbitrary file, driven as the window drives it: the first draw,
// then scroll moves, page tabs, the view mode (Full view only where the point limit allows
// it), data types and live records. After each step the grid holds one value slot per point
// in every set, no value that is not finite, and no more points than a view can ask for.
//
// Input: a control line "<channels> <separators per page> <follow> <recorded> <step>...",
// then the file. Steps: sN scroll to N, pN page tab N, v switch the view, tN data type N,
// r redraw, l the next record block as a live record.
#include "FuzzSupport.h"
#include "ReportFile.h"

#include "report/GraphDriver.h"

#include <cmath>
#include <limits>

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::report;

namespace {

class SilentMessages final : public MessageSeam
{
public:
    int Show(const QString &, int, const QString &) override { return mb::Ok; }
    std::optional<QString> Prompt(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString ChooseFile(const FileDialogRequest &) override { return {}; }
};

void CheckModel(const GraphDriver &graph, const ReportState &state, const char *step)
{
    const GraphModel &m = graph.Model();
    const int points = m.NumPoints();
    for (int s = 1; s <= m.NumSets(); ++s) {
        const GraphSet &set = m.Sets[static_cast<size_t>(s - 1)];
        FUZZ_CHECK(set.Data.size() == static_cast<size_t>(points) &&
                       set.Extra.size() == static_cast<size_t>(points),
                   QStringLiteral("after %1: set %2 holds %3 values for %4 points")
                       .arg(QLatin1String(step))
                       .arg(s)
                       .arg(set.Data.size())
                       .arg(points));
        for (int p = 1; p <= points; ++p) {
            FUZZ_CHECK(!m.HasValue(s, p) || std::isfinite(m.Value(s, p)),
                       QStringLiteral("after %1: set %2 point %3 holds %4")
                           .arg(QLatin1String(step))
                           .arg(s)
                           .arg(p)
                           .arg(m.Value(s, p)));
        }
    }
    // Normal view shows one block of 50; Full view the page's records, within the limit.
    const bool full = state.ViewMode == 0;
    FUZZ_CHECK(points <= (full ? std::max(MaxPlotPoints, NormalPoints) : NormalPoints),
               QStringLiteral("after %1: %2 points in %3 view")
                   .arg(QLatin1String(step))
                   .arg(points)
                   .arg(full ? QStringLiteral("Full") : QStringLiteral("Normal")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const qsizetype eol = input.indexOf('\n');
    const QList<QByteArray> control = (eol < 0 ? input : input.left(eol)).simplified().split(' ');
    const QByteArrayView file = eol < 0 ? QByteArrayView() : QByteArrayView(input).sliced(eol + 1);
    const int channels = std::clamp(IntegerOf(control.value(0), 4), 1, 8);
    ReportState state;
    LoadReport(file, channels, std::clamp(IntegerOf(control.value(1), 0), 0, 1000), state);
    state.ReportAutoUpdate = IntegerOf(control.value(2), 0) != 0;
    state.ReportOnDataFile = IntegerOf(control.value(3), 0) != 0;

    SilentMessages messages;
    GraphDriver graph(state, channels, messages);
    graph.InitGraphDraw(QStringLiteral("Fuzz"));
    CheckModel(graph, state, "the first draw");

    // The record blocks of the file, for the live steps.
    std::vector<QByteArray> blocks(1);
    for (const QByteArrayView line : SplitLines(file)) {
        if (measure::IsRecordLine(line))
            blocks.emplace_back();
        blocks.back() += line.toByteArray() + "\r\n";
    }
    size_t nextBlock = 1;

    for (qsizetype t = 4; t < control.size() && t < 64; ++t) {
        const QByteArrayView step(control[t]);
        if (step.isEmpty())
            continue;
        const int n = IntegerOf(step.sliced(1), 0);
        switch (step[0]) {
        case 's':
            // The scroll bar is hidden while the report follows the recording.
            if (state.ReportAutoUpdate)
                break;
            graph.ScrollTo(n);
            break;
        case 'p':
            graph.GraphPageChanged(n);
            break;
        case 'v':
            // The window offers Full view only within the point limit.
            if (state.ViewMode == 1 && FullViewRefused(graph.NumSets(), state.GraphRecords))
                break;
            state.ViewMode = state.ViewMode == 1 ? 0 : 1;
            graph.RedrawGraph();
            break;
        case 't':
            state.DataType = static_cast<int16_t>(std::clamp(n, 0, 4));
            graph.RedrawGraph();
            break;
        case 'r':
            graph.RedrawGraph();
            break;
        case 'l': {
            // The recording stores the next record: its block goes onto the last page and its
            // values to the graph.
            const qint64 record = static_cast<qint64>(state.GraphOffset) + state.GraphRecords + 1;
            if (!state.ReportAutoUpdate || state.ViewMode != 1 || record < 1 ||
                record > std::numeric_limits<int32_t>::max())
                break;
            QByteArray block = "Record " + QByteArray::number(record) + "\tAt\t\r\n";
            for (const QByteArrayView line : SplitLines(blocks[nextBlock++ % blocks.size()])) {
                if (!measure::IsRecordLine(line))
                    block += line.toByteArray() + "\r\n";
            }
            const std::array<float, 8> values = LiveValuesOfBlock(block, state, channels);
            // A field without a number is NoReading; none is infinite.
            for (const float v : values)
                FUZZ_CHECK(!std::isinf(v), QStringLiteral("a live value of %1").arg(v));
            for (const QByteArrayView line : SplitLines(block))
                state.Pages.Last().Append(line);
            graph.DynUpdate(values, static_cast<int32_t>(record));
            break;
        }
        default:
            continue;
        }
        CheckModel(graph, state, control[t].constData());
    }
    return 0;
}
