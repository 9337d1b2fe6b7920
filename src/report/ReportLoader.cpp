#include "report/ReportLoader.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace korvalen::report {

namespace {

// A graph of an ordinary file is drawn as soon as this many records are in.
constexpr int EarlyDrawRecords = 51;
// The clock is read once every so many lines.
constexpr int ClockEvery = 256;

QString Decode(QByteArrayView line)
{
    return FromCp1252(QByteArray::fromRawData(line.data(), line.size()));
}

} // namespace

ReportLoader::ReportLoader(ReportState &report, const QString &path, LoadOptions options,
                           LoadHooks hooks)
    : report_(report)
    , reader_(path)
    , options_(options)
    , hooks_(std::move(hooks))
    , phase_(options.Progress ? Phase::Title : Phase::Body)
{
}

bool ReportLoader::Open()
{
    if (!reader_.Open(options_.From)) {
        error_ = reader_.Error();
        return false;
    }
    if (options_.Progress) {
        report_.PageRecordCount = 0;
        report_.ShownGaps = {};
    }
    return true;
}

LoadStatus ReportLoader::Step(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    QByteArrayView line;
    int taken = 1;
    for (; phase_ != Phase::Body; ++taken) {
        if (stopRequest_ && options_.Progress) {
            if (phase_ == Phase::Head)
                EndHead();
            return LoadStatus::Stopped;
        }
        if (!reader_.Next(line)) {
            if (reader_.Paused()) // inside a line without an end: let the window breathe
                return LoadStatus::Running;
            if (!reader_.Error().isEmpty())
                return EndOfReading();
            if (options_.Progress)
                EndHead();
            return LoadStatus::Finished;
        }
        characters_ += line.size();
        if (phase_ == Phase::Title)
            TakeTitleLine(line);
        else if (!TakeHeadLine(line))
            return LoadStatus::Failed;
        if (options_.StepLineLimit > 0 && taken >= options_.StepLineLimit)
            return LoadStatus::Running;
        if (taken % ClockEvery == 0 && clock.elapsed() >= milliseconds)
            return LoadStatus::Running;
    }
    return BodyStep(clock, milliseconds, taken);
}

LoadStatus ReportLoader::EndOfReading()
{
    if (reader_.Error().isEmpty())
        return LoadStatus::Finished;
    error_ = reader_.Error();
    return LoadStatus::Failed;
}

LoadStatus ReportLoader::BodyStep(const QElapsedTimer &clock, int milliseconds, int taken)
{
    // The records are all but a few lines of a file: their loop keeps what it uses at hand.
    ReportState &r = report_;
    measure::RecordGaps &gaps = r.ShownGaps;
    const measure::OpenedFileRef &file = reader_.File();
    const bool progress = options_.Progress;
    // Between the steps the window may have added lines (a record that arrived).
    bool pageEnded = r.Pages.PageEnded();
    measure::Page *page = &r.Pages.Last();
    qint64 characters = 0;
    QByteArrayView line;
    LoadStatus status = LoadStatus::Running;
    for (;; ++taken) {
        if (stopRequest_ && progress) {
            status = LoadStatus::Stopped;
            break;
        }
        if (!reader_.Next(line)) {
            // Paused: inside a line without an end, so let the window breathe.
            if (!reader_.Paused())
                status = EndOfReading();
            break;
        }
        characters += line.size();
        // The page is begun with the line after the separator that ended the one before, so
        // that a file that ends there leaves no empty page behind.
        if (pageEnded) {
            pageEnded = false;
            r.Pages.AddPage();
            page = &r.Pages.Last();
            if (progress)
                r.PageRecordCount = 0;
        }
        switch (gaps.Take(line)) {
        case measure::RecordGaps::Line::RecordEnd:
        case measure::RecordGaps::Line::Separator:
            TakeSeparator();
            page = &r.Pages.Last();
            pageEnded = r.Pages.PageEnded();
            break;
        case measure::RecordGaps::Line::RecordStart:
            ++recordLines_;
            [[fallthrough]];
        case measure::RecordGaps::Line::Unnumbered:
        case measure::RecordGaps::Line::Other:
            if (progress ? page->AppendFromFile(reader_.LineStart(), line.size(), file)
                         : page->AppendText(line))
                break;
            error_ = PageFull();
            status = LoadStatus::Failed;
            break;
        }
        if (status != LoadStatus::Running)
            break;
        if (options_.StepLineLimit > 0 && taken >= options_.StepLineLimit)
            break;
        if (taken % ClockEvery == 0 && clock.elapsed() >= milliseconds)
            break;
    }
    characters_ += characters;
    return status;
}

void ReportLoader::TakeTitleLine(QByteArrayView line)
{
    // The lines go in pairs; the second of the pair that holds "Analyst" is the title line.
    // None of them is shown.
    if (++titleLines_ % 2 != 0 || !line.contains(QByteArrayView("Analyst")))
        return;
    measure::TitleLine parsed;
    title_.Found = true;
    if (measure::ParseTitleLine(Decode(line), parsed)) {
        title_.ProjectName = parsed.ProjectName;
        title_.Analyst = parsed.Analyst;
        title_.Created = parsed.Created;
    }
    phase_ = Phase::Head;
}

bool ReportLoader::TakeHeadLine(QByteArrayView line)
{
    if (!Add(line))
        return false;
    const QString text = Decode(line);
    if (measure::EndsHead(text)) {
        if (report_.ShownGaps.Take(line) == measure::RecordGaps::Line::RecordStart)
            ++recordLines_;
        EndHead();
        phase_ = Phase::Body;
        return true;
    }
    if (!measure::ApplyHeadLine(text, options_.ChannelCount, channels_) && fileChannels_ == 0)
        fileChannels_ = measure::ChannelRowFields(text);
    return true;
}

void ReportLoader::EndHead()
{
    report_.FileChannels =
        fileChannels_ > 0 ? std::min(fileChannels_, options_.ChannelCount) : options_.ChannelCount;
    for (size_t i = 0; i < report_.ChanKind.size(); ++i) {
        const bool inVariant = static_cast<int>(i) < options_.ChannelCount;
        report_.ChanKind[i] = inVariant ? channels_.Kind[i] : ChannelKind::None;
        report_.ChanTempSensor[i] = inVariant ? channels_.TempSensor[i] : int16_t(0);
        report_.ChanSelected[i + 1] = inVariant && channels_.Selected[i];
    }
}

void ReportLoader::TakeSeparator()
{
    ReportState &r = report_;
    if (options_.Progress) {
        ++r.PageRecordCount;
        if (r.GraphPage == r.LastPage()) {
            r.GraphRecords = r.PageRecordCount;
            if (hooks_.SetScrollRange)
                hooks_.SetScrollRange(false);
        }
        if (r.LastPage() == 0 && r.PageRecordCount == EarlyDrawRecords && !r.ReportOnDataFile) {
            drawn_ = true;
            if (hooks_.InitGraphDraw)
                hooks_.InitGraphDraw();
        }
    }
    // The separator stays on the page it ends.
    r.Pages.Last().AppendSeparator();
}

bool ReportLoader::Add(QByteArrayView line)
{
    if (!measure::IsSeparator(line))
        return AddText(line);
    report_.Pages.Last().AppendSeparator();
    return true;
}

bool ReportLoader::AddText(QByteArrayView line)
{
    measure::Page &page = report_.Pages.Last();
    if (options_.Progress ? page.AppendFromFile(reader_.LineStart(), line.size(), reader_.File())
                          : page.AppendText(line))
        return true;
    error_ = PageFull();
    return false;
}

QString ReportLoader::PageFull()
{
    return QStringLiteral("The list page cannot hold more lines.");
}

int ReportLoader::Percent() const
{
    if (reader_.Size() <= 0)
        return 0;
    // Line ends are not counted, so the figure stays below 100 until the load is done.
    return static_cast<int>(std::min<qint64>(100, characters_ * 100 / reader_.Size()));
}

QString ReportLoader::StatusAfterLoad(const ReportState &report, bool atEnd)
{
    const QStringList gaps = report.ShownGaps.Texts(atEnd);
    if (gaps.isEmpty())
        return QStringLiteral("Ready");
    return QStringLiteral("Ready - ") + gaps.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString ReportLoader::ProgressText(int percent)
{
    return QStringLiteral("Loading data, ") + QString::number(percent) +
           QStringLiteral("% complete. [Press ESC to stop loading]");
}

} // namespace korvalen::report
