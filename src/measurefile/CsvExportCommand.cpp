#include "measurefile/CsvExportCommand.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace korvalen::measure {

namespace {

constexpr int SliceMilliseconds = 10;

} // namespace

FileDialogRequest CsvDialogRequest(const QString &measurementFile)
{
    const QFileInfo measurement(measurementFile);
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save CSV As");
    request.folder = measurement.absolutePath();
    request.initialName = measurement.completeBaseName() + QStringLiteral(".csv");
    request.defaultSuffix = QStringLiteral("csv");
    request.nameFilters = {QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*.*)")};
    request.confirmOverwrite = true;
    return request;
}

CsvExportCommand::CsvExportCommand(MessageSeam &messages)
    : messages_(messages)
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { Slice(); });
}

CsvExportCommand::~CsvExportCommand() = default;

bool CsvExportCommand::Start(const QString &measurementFile, std::function<void(bool ok)> finished)
{
    if (Running())
        return false;
    const FileDialogRequest request = CsvDialogRequest(measurementFile);
    const QString chosen = messages_.ChooseFile(request);
    if (chosen.isEmpty())
        return false;
    outPath_ = WithDefaultSuffix(chosen, request);
    finished_ = std::move(finished);
    result_ = {};
    exporter_ = std::make_unique<CsvExporter>(measurementFile);
    timer_.start(0);
    return true;
}

int CsvExportCommand::Percent() const
{
    if (write_.valid())
        return 100;
    if (!exporter_ || exporter_->Size() <= 0)
        return 0;
    return static_cast<int>(
        std::min<qint64>(100, exporter_->BytesRead() * 100 / exporter_->Size()));
}

void CsvExportCommand::Slice()
{
    if (exporter_->Step(QDeadlineTimer(SliceMilliseconds)))
        return;
    timer_.stop();
    CsvTable table = exporter_->TakeTable();
    exporter_.reset();
    if (!table.Error.isEmpty()) {
        End(CsvExportResult{false, table.Error, 0}); // the reading failed: nothing to write
        return;
    }
    // The worker hands its end back to this thread through the timer, which lives here; a
    // command destroyed meanwhile waits for the worker, and the call posted to its timer is
    // dropped with the timer.
    write_ = std::async(std::launch::async, [this, table = std::move(table), out = outPath_] {
        CsvExportResult result = WriteCsvTable(table, out);
        QMetaObject::invokeMethod(
            &timer_, [this] { End(write_.get()); }, Qt::QueuedConnection);
        return result;
    });
}

void CsvExportCommand::End(const CsvExportResult &result)
{
    result_ = result;
    if (!result_.Ok)
        ShowMessage(messages_, result_.Error, mb::Exclamation);
    if (std::function<void(bool)> finished = std::exchange(finished_, {}))
        finished(result_.Ok);
}

} // namespace korvalen::measure
