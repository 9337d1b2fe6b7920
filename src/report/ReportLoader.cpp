#include "report/ReportLoader.h"

#include "app/common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace korvalen::report {

namespace {

// A graph of an ordinary file is drawn as soon as this many records are in.
constexpr int EarlyDrawRecords = 51;
// The clock is read once every so many lines.
constexpr int ClockEvery = 64;

QString Decode(QByteArrayView line)
{
    return FromCp1252(QByteArray::fromRawData(line.data(), line.size()));
}

} // namespace

ReportLoader::ReportLoader(ReportState &report, const QString &path, LoadOptions options,
                           LoadHooks hooks)
    : report_(report)
    , reader_(path, measure::LineReader::Blocks::Keep)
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
    if (options_.Progress)
        report_.PageRecordCount = 0;
    return true;
}

LoadStatus ReportLoader::Step(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    QByteArrayView line;
    for (int taken = 1;; ++taken) {
        if (stopRequest_ && options_.Progress) {
            if (phase_ == Phase::Head)
                EndHead();
            return LoadStatus::Stopped;
        }
        if (!reader_.Next(line)) {
            if (reader_.Paused()) // inside a line without an end: let the window breathe
                return LoadStatus::Running;
            if (!reader_.Error().isEmpty()) {
                error_ = reader_.Error();
                return LoadStatus::Failed;
            }
            if (phase_ != Phase::Body && options_.Progress)
                EndHead();
            return LoadStatus::Finished;
        }
        characters_ += line.size();
        bool ok = true;
        switch (phase_) {
        case Phase::Title:
            TakeTitleLine(line);
            break;
        case Phase::Head:
            ok = TakeHeadLine(line);
            break;
        case Phase::Body:
            ok = TakeBodyLine(line);
            break;
        }
        if (!ok)
            return LoadStatus::Failed;
        if (options_.StepLineLimit > 0 && taken >= options_.StepLineLimit)
            return LoadStatus::Running;
        if (taken % ClockEvery == 0 && clock.elapsed() >= milliseconds)
            return LoadStatus::Running;
    }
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
        if (measure::IsRecordLine(line))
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
        report_.ChanKind[i] =
            inVariant ? static_cast<int16_t>(channels_.Kind[i]) : int16_t(KindNone);
        report_.ChanTempSensor[i] = inVariant ? channels_.TempSensor[i] : int16_t(0);
        report_.ChanSelected[i + 1] = inVariant && channels_.Selected[i];
    }
}

bool ReportLoader::TakeBodyLine(QByteArrayView line)
{
    ReportState &r = report_;
    // The page is begun with the line after the separator that ended the one before, so that
    // a file that ends there leaves no empty page behind.
    if (r.Pages.PageEnded()) {
        r.Pages.AddPage();
        if (options_.Progress)
            r.PageRecordCount = 0;
    }
    if (line.size() < 4 || line[0] != '-' || !measure::IsSeparator(line)) {
        if (line.size() > 8 && line[0] == 'R' && measure::IsRecordLine(line))
            ++recordLines_;
        return AddText(line);
    }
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
    return true;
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
    if (report_.Pages.Last().AppendShared(line, reader_.CurrentBlock()))
        return true;
    error_ = QStringLiteral("The list page cannot hold more lines.");
    return false;
}

int ReportLoader::Percent() const
{
    if (reader_.Size() <= 0)
        return 0;
    // Line ends are not counted, so the figure stays below 100 until the load is done.
    return static_cast<int>(std::min<qint64>(100, characters_ * 100 / reader_.Size()));
}

QString ReportLoader::ProgressText(int percent)
{
    return QStringLiteral("Loading data, ") + QString::number(percent) +
           QStringLiteral("% complete. [Press ESC to stop loading]");
}

} // namespace korvalen::report
