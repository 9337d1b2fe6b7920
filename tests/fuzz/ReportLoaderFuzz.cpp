// The report window's load over a real file of arbitrary bytes, driven step by step as the
// window's slices drive it, for 4 and 8 channels: it ends, its pages hold exactly the file's
// lines after the title line (as the line reader hands them out, shown as the list shows
// them), split only where the page rule allows it, the channel kinds are the head's, the
// record ranges and counts are those of the pages, a stop keeps exactly the lines read, and an
// update that appends from a byte offset gives the pages of one load of the whole file.
// Inputs that begin with 0xFF are recipes for long runs (FuzzSupport.h), so that pages of more
// than 32,691 lines and lines of a megabyte are reached (three pages' worth of lines at
// most). The other choices (step length, the recorded file, where a stop or an update comes)
// are drawn from a hash of the input.
#include "FuzzSupport.h"
#include "ReportFile.h"

#include "report/ReportLoader.h"

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::report;
using korvalen::measure::LineReader;

namespace {

// The harness's own loops over every line give the fuzzer no coverage to chase.
#define KORVALEN_UNCOVERED __attribute__((no_sanitize("coverage")))

// The file's lines and what a load must make of them.
struct Expected
{
    std::vector<QByteArrayView> lines; // as the line reader hands them out
    size_t shownFrom = 0;              // the first line after the title line
    bool titleFound = false;
    bool cut = false;      // a line is longer than the line reader hands out
    qint64 characters = 0; // bytes of all lines, line ends not counted
};

KORVALEN_UNCOVERED Expected LinesOf(QByteArrayView bytes)
{
    Expected e;
    e.lines = SplitLines(bytes);
    for (QByteArrayView &line : e.lines) {
        e.cut = e.cut || line.size() > LineReader::MaxLineLength;
        line = line.first(std::min(line.size(), LineReader::MaxLineLength));
        e.characters += line.size();
    }
    // The lines go in pairs; the title line is the second of the first pair that holds
    // "Analyst". No line of the title part is shown.
    e.shownFrom = e.lines.size();
    for (size_t i = 1; i < e.lines.size(); i += 2) {
        if (e.lines[i].contains(QByteArrayView("Analyst"))) {
            e.titleFound = true;
            e.shownFrom = i + 1;
            break;
        }
    }
    return e;
}

// The first `count` lines after the title, as the line reader hands them out, for the model.
QByteArray ModelBytes(const Expected &e, size_t count)
{
    if (count == 0)
        return {};
    const size_t last = e.shownFrom + count - 1;
    if (!e.cut && last + 1 == e.lines.size()) {
        const char *from = e.lines[e.shownFrom].data();
        const char *end = e.lines[last].data() + e.lines[last].size();
        return QByteArray::fromRawData(from, end - from) + "\r\n";
    }
    QByteArray joined;
    for (size_t i = e.shownFrom; i <= last; ++i)
        joined += e.lines[i].toByteArray() + "\r\n"; // a CR of the line's own stays
    return joined;
}

// The shown lines of the first `count` lines after the title as one page, from the plain
// model, and where the page rule ends pages among them.
struct Model
{
    ReportState state;
    std::vector<qsizetype> ends; // one past each page's last line; the last is the line count
    std::vector<int> separators; // body separators per page (the records the load counts)
    qint64 recordLines = 0;
    size_t headLines = 0; // up to the head's last line
    bool headEnded = false;
};

KORVALEN_UNCOVERED void BuildModel(const Expected &e, size_t count, Model &m)
{
    LoadReport(ModelBytes(e, count), 4, 0, m.state);
    const measure::Page &page = m.state.Pages.At(0);
    FUZZ_CHECK(page.LineCount() == static_cast<qsizetype>(count),
               QStringLiteral("the model holds %1 lines of %2").arg(page.LineCount()).arg(count));

    static const QByteArray dashes(measure::ShownSeparatorWidth, '-');
    bool inHead = true;
    qsizetype pageStart = 0;
    m.separators.assign(1, 0);
    for (qsizetype j = 0; j < page.LineCount(); ++j) {
        const QByteArrayView line = e.lines[e.shownFrom + static_cast<size_t>(j)];
        // A separator as 200 "-", any other line as the list shows it.
        const bool separator = measure::IsSeparator(line);
        FUZZ_CHECK(page.IsSeparatorAt(j) == separator &&
                       page.Bytes(j) ==
                           (separator ? QByteArrayView(dashes)
                                      : line.first(std::min(line.size(), measure::MaxShownLine))),
                   QStringLiteral("the model shows line %1 (%2) otherwise")
                       .arg(j)
                       .arg(Shown(line.first(std::min<qsizetype>(line.size(), 40)))));
        if (inHead) {
            inHead = !measure::EndsHead(FromCp1252(line.toByteArray()));
            m.headLines = static_cast<size_t>(j) + 1;
            m.headEnded = !inHead;
            if (!inHead && measure::IsRecordLine(line))
                ++m.recordLines;
            continue;
        }
        if (measure::IsRecordLine(line))
            ++m.recordLines;
        if (!separator)
            continue;
        ++m.separators.back();
        // The rule looks at the lines the page held before the separator came.
        if (j - pageStart > measure::PageLineLimit && j + 1 < page.LineCount()) {
            m.ends.push_back(j + 1);
            m.separators.push_back(0);
            pageStart = j + 1;
        }
    }
    m.ends.push_back(page.LineCount());
}

// The channels of the head, from the plain model, for a variant.
struct Head
{
    std::array<ChannelKind, MaxChannels> kind{};
    std::array<int16_t, MaxChannels> sensor{};
    std::array<bool, MaxChannels + 1> selected{};
};

Head HeadOf(const Expected &e, const Model &m, int channels)
{
    ReportState state;
    LoadReport(ModelBytes(e, m.headLines), channels, 0, state);
    return {state.ChanKind, state.ChanTempSensor, state.ChanSelected};
}

KORVALEN_UNCOVERED measure::PageRange RangeOf(const measure::Page &page)
{
    measure::PageRange r;
    qsizetype last = page.LineCount() - 1;
    while (last >= 0 && !measure::IsRecordLine(page.Bytes(last)))
        --last;
    if (last < 0)
        return r;
    qsizetype first = 0;
    while (!measure::IsRecordLine(page.Bytes(first)))
        ++first;
    r.first = measure::RecordNumberOf(page.Bytes(first));
    r.last = measure::RecordNumberOf(page.Bytes(last));
    r.count = r.last - r.first + 1;
    return r;
}

// The loaded pages against the model: the same lines in the pages the rule made; a page ends
// early only with a separator, after more lines than the limit.
KORVALEN_UNCOVERED void CheckPages(const ReportState &real, const Model &m, const char *what)
{
    const QString where = QLatin1String(what);
    FUZZ_CHECK(real.Pages.PageCount() == static_cast<int>(m.ends.size()),
               where + QStringLiteral(": %1 pages, should be %2")
                           .arg(real.Pages.PageCount())
                           .arg(m.ends.size()));
    const measure::Page &model = m.state.Pages.At(0);
    qsizetype at = 0;
    for (int p = 0; p < real.Pages.PageCount(); ++p) {
        const measure::Page &page = real.Pages.At(p);
        const qsizetype end = m.ends[static_cast<size_t>(p)];
        FUZZ_CHECK(page.LineCount() == end - at,
                   where + QStringLiteral(": page %1 holds %2 lines").arg(p).arg(page.LineCount()));
        if (p < real.Pages.LastPage())
            FUZZ_CHECK(page.LineCount() - 1 > measure::PageLineLimit &&
                           page.IsSeparatorAt(page.LineCount() - 1),
                       where + QStringLiteral(": page %1 ends without the rule").arg(p));
        for (qsizetype i = 0; i < page.LineCount(); ++i, ++at) {
            FUZZ_CHECK(page.IsSeparatorAt(i) == model.IsSeparatorAt(at) &&
                           page.Bytes(i) == model.Bytes(at),
                       where + QStringLiteral(": page %1 line %2 (%3) is shown as %4")
                                   .arg(p)
                                   .arg(i)
                                   .arg(Shown(model.Bytes(at).first(
                                       std::min<qsizetype>(model.Bytes(at).size(), 40))))
                                   .arg(Shown(page.Bytes(i).first(
                                       std::min<qsizetype>(page.Bytes(i).size(), 40)))));
        }
        const measure::PageRange range = measure::GetPageRange(page);
        const measure::PageRange want = RangeOf(page);
        FUZZ_CHECK(range.first == want.first && range.last == want.last &&
                       range.count == want.count,
                   where + QStringLiteral(": page %1 range %2..%3 (%4), should be %5..%6")
                               .arg(p)
                               .arg(range.first)
                               .arg(range.last)
                               .arg(range.count)
                               .arg(want.first)
                               .arg(want.last));
    }
}

void CheckHead(const ReportState &real, const Head &head, const char *what)
{
    FUZZ_CHECK(real.ChanKind == head.kind && real.ChanTempSensor == head.sensor &&
                   real.ChanSelected == head.selected,
               QLatin1String(what) + QStringLiteral(": channel kinds, sensors or selection"));
}

struct Run
{
    LoadStatus status = LoadStatus::Running;
    int steps = 0;
};

// The early draws of the graph a load asked for.
struct Draws
{
    int count = 0;
    int32_t recordsAtDraw = -1;
};

// Runs a load until it ends, or asks for a stop after `stopAfter` steps.
Run Drive(ReportLoader &loader, int stopAfter = -1)
{
    Run run;
    FUZZ_CHECK(loader.Open(), loader.Error());
    while ((run.status = loader.Step(1000)) == LoadStatus::Running) {
        FUZZ_CHECK(loader.Percent() >= 0 && loader.Percent() <= 100,
                   QStringLiteral("%1% read").arg(loader.Percent()));
        // A step of one line at least; a file of a few megabytes ends in time.
        FUZZ_CHECK(++run.steps < 10'000'000, QStringLiteral("the load does not end"));
        if (run.steps == stopAfter)
            loader.RequestStop();
    }
    return run;
}

LoadHooks CountingHooks(ReportState &state, Draws &draws)
{
    LoadHooks hooks;
    hooks.InitGraphDraw = [&state, &draws] {
        ++draws.count;
        draws.recordsAtDraw = state.PageRecordCount;
    };
    hooks.SetScrollRange = [&state](bool withValue) {
        FUZZ_CHECK(!withValue && state.GraphPage == state.LastPage() &&
                       state.GraphRecords == state.PageRecordCount,
                   QStringLiteral("the scroll range is set from another page"));
    };
    return hooks;
}

void KeepLines(QByteArray &bytes, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count; ++n) {
        end = bytes.indexOf('\n', end);
        if (end < 0)
            return;
        ++end;
    }
    bytes.truncate(end);
}

// The choices an input makes besides its bytes, drawn from a hash of it.
class Choices
{
public:
    Choices(const uint8_t *data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            state_ = (state_ ^ data[i]) * 16777619u;
    }
    // 0..n-1
    uint32_t Draw(uint32_t n)
    {
        const uint32_t v = state_ % n;
        state_ = state_ / n + 0x9E3779B9u * (v + 1);
        return v;
    }

private:
    uint32_t state_ = 2166136261u;
};

struct Input
{
    QByteArray bytes;
    QString path;
    Expected e;
};

void CheckFullLoad(const Input &in, const Model &m, const Head &head, LoadOptions options,
                   bool recorded, const char *what)
{
    ReportState state;
    state.ReportOnDataFile = recorded;
    Draws draws;
    ReportLoader loader(state, in.path, options, CountingHooks(state, draws));
    const Run ended = Drive(loader);
    FUZZ_CHECK(ended.status == LoadStatus::Finished, loader.Error());
    CheckPages(state, m, what);
    CheckHead(state, head, what);
    FUZZ_CHECK(loader.Title().Found == in.e.titleFound, QStringLiteral("title found"));
    FUZZ_CHECK(loader.Position() == in.bytes.size() && !loader.Shrank(),
               QStringLiteral("%1 bytes read of %2").arg(loader.Position()).arg(in.bytes.size()));
    FUZZ_CHECK(loader.RecordLines() == m.recordLines,
               QStringLiteral("%1 record lines, should be %2")
                   .arg(loader.RecordLines())
                   .arg(m.recordLines));
    const qint64 percent = in.bytes.isEmpty() ? 0 : in.e.characters * 100 / in.bytes.size();
    FUZZ_CHECK(loader.Percent() == percent,
               QStringLiteral("%1% at the end, should be %2").arg(loader.Percent()).arg(percent));
    // The records of the last page, and the graph drawn early after record 51 of page 0.
    FUZZ_CHECK(state.PageRecordCount == m.separators.back(),
               QStringLiteral("%1 records counted in the last page, should be %2")
                   .arg(state.PageRecordCount)
                   .arg(m.separators.back()));
    FUZZ_CHECK(state.GraphRecords == m.separators.front(),
               QStringLiteral("%1 graph records").arg(state.GraphRecords));
    const bool early = !recorded && m.separators.front() >= 51;
    FUZZ_CHECK(draws.count == (early ? 1 : 0) && loader.Drawn() == early &&
                   (!early || draws.recordsAtDraw == 51),
               QStringLiteral("%1 early draws").arg(draws.count));
}

// A stop after a few steps keeps exactly the lines read (the title's not shown), and the head
// as far as it was read.
void CheckStop(const Input &in, LoadOptions options, int stepLines, int stopAfter)
{
    const size_t read = static_cast<size_t>(stepLines) * static_cast<size_t>(stopAfter);
    if (read >= in.e.lines.size())
        return;
    ReportState stopped;
    options.StepLineLimit = stepLines;
    Draws unused;
    ReportLoader partial(stopped, in.path, options, CountingHooks(stopped, unused));
    const Run r = Drive(partial, stopAfter);
    FUZZ_CHECK(r.status == LoadStatus::Stopped && r.steps == stopAfter,
               QStringLiteral("a stop after %1 steps").arg(stopAfter));
    Model m;
    BuildModel(in.e, read > in.e.shownFrom ? read - in.e.shownFrom : 0, m);
    CheckPages(stopped, m, "stopped");
    CheckHead(stopped, HeadOf(in.e, m, options.ChannelCount), "stopped");
    FUZZ_CHECK(partial.Percent() < 100, QStringLiteral("100% before the end"));
}

// An update: the file as it was up to line `split` (after the head) loaded, then the rest
// appended from the byte the first load ended at, gives the pages of the whole file.
void CheckAppend(const Input &in, const Model &whole, const Head &head, LoadOptions options,
                 size_t split)
{
    const qsizetype offset =
        split < in.e.lines.size() ? in.e.lines[split].data() - in.bytes.data() : in.bytes.size();
    const QString firstPath = ScratchFile(QStringLiteral("first.4ch"));
    WriteFile(firstPath, in.bytes.left(offset));
    ReportState grown;
    grown.ReportOnDataFile = true;
    Draws unused;
    ReportLoader first(grown, firstPath, options, CountingHooks(grown, unused));
    FUZZ_CHECK(Drive(first).status == LoadStatus::Finished, first.Error());
    FUZZ_CHECK(
        first.Position() == offset,
        QStringLiteral("the first load ends at %1, not %2").arg(first.Position()).arg(offset));
    options.Progress = false;
    options.From = first.Position();
    ReportLoader next(grown, in.path, options, {});
    // An update ignores a stop.
    FUZZ_CHECK(Drive(next, 1).status == LoadStatus::Finished, next.Error());
    CheckPages(grown, whole, "appended");
    CheckHead(grown, head, "appended");
    FUZZ_CHECK(next.Position() == in.bytes.size(), QStringLiteral("the update ends early"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in;
    in.bytes = Expand(data, size, 2 * LineReader::BlockSize + LineReader::MaxLineLength + 4096);
    // Three full pages at most, so that every input runs in a fraction of a second.
    KeepLines(in.bytes, 3 * (measure::PageLineLimit + 1000));
    in.path = ScratchFile(QStringLiteral("report.4ch"));
    WriteFile(in.path, in.bytes);
    in.e = LinesOf(in.bytes);
    const std::vector<QByteArrayView> &lines = in.e.lines;
    Choices choose(data, size);

    Model m;
    BuildModel(in.e, lines.size() - in.e.shownFrom, m);

    // Both variants load the whole file; one of them also stops and updates.
    const int stopping = choose.Draw(2) == 0 ? 4 : 8;
    for (const int channels : {4, 8}) {
        const Head head = HeadOf(in.e, m, channels);
        LoadOptions options;
        options.ChannelCount = channels;
        options.StepLineLimit = static_cast<int>(choose.Draw(3) == 0 ? 0 : 1 + choose.Draw(200));
        CheckFullLoad(in, m, head, options, choose.Draw(4) == 0,
                      channels == 4 ? "4 channels" : "8 channels");
        if (channels != stopping)
            continue;
        CheckStop(in, options, static_cast<int>(1 + choose.Draw(64)),
                  static_cast<int>(1 + choose.Draw(6)));
        // The update begins at a line after the head's last.
        if (m.headEnded) {
            const size_t after = in.e.shownFrom + m.headLines;
            CheckAppend(in, m, head, options,
                        after + choose.Draw(static_cast<uint32_t>(lines.size() - after + 1)));
        }
    }
    return 0;
}
