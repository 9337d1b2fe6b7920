/*
 * Runs a CSV export from the event loop without blocking it. Start asks for the file name and arms
 * a zero-interval timer; each timeout calls Slice, which lets the job work for one short deadline.
 * When no steps are left, the job moves to a worker thread for Finish, and End receives the
 * outcome back on the timer's thread. An export counts as running while either job_ or finish_ is
 * set.
 */
#include "measurefile/CsvExportCommand.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace korvalen::measure {

namespace {

constexpr int SliceMilliseconds = 10;

} // namespace

FileDialogRequest CsvDialogRequest(const QString &measurementFile, QString *chosenType)
{
    const QFileInfo measurement(measurementFile);
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save CSV As");
    request.folder = measurement.absolutePath();
    request.initialName = measurement.completeBaseName() + QStringLiteral(".csv");
    request.defaultSuffix = QStringLiteral("csv");
    request.nameFilters = {QStringLiteral("CSV Files (*.csv)"), CommaDecimalFileType,
                           QStringLiteral("All Files (*.*)")};
    request.confirmOverwrite = true;
    request.chosenFilter = chosenType;
    return request;
}

CsvLayout LayoutOfFileType(const QString &fileType)
{
    // Any other type, including an empty string, gives the comma layout.
    return fileType == CommaDecimalFileType ? CsvLayout::Semicolon : CsvLayout::Comma;
}

CsvExportCommand::CsvExportCommand(MessageSeam &messages)
    : messages_(messages)
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { Slice(); });
}

// Members go in reverse order: finish_ waits for the worker before timer_, which the worker posts
// to, is destroyed.
CsvExportCommand::~CsvExportCommand() = default;

bool CsvExportCommand::Start(const QString &measurementFile, std::function<void(bool ok)> finished)
{
    if (Running())
        return false;
    QString fileType;
    const FileDialogRequest request = CsvDialogRequest(measurementFile, &fileType);
    const QString chosen = messages_.ChooseFile(request);
    if (chosen.isEmpty())
        return false;
    outPath_ = WithDefaultSuffix(chosen, request);
    finished_ = std::move(finished);
    // Cleared so that StatusText does not report the previous export's gaps during this one.
    result_ = {};
    job_ = std::make_unique<CsvExportJob>(measurementFile, outPath_, LayoutOfFileType(fileType));
    timer_.start(0);
    return true;
}

int CsvExportCommand::Percent() const
{
    // Checked first because job_ is already null once the worker owns the job.
    if (finish_.valid())
        return 100;
    if (!job_ || job_->Size() <= 0)
        return 0;
    // 300 of 1200 bytes gives 25; the cap holds if more is read than the size says.
    return static_cast<int>(std::min<qint64>(100, job_->BytesRead() * 100 / job_->Size()));
}

QString CsvExportCommand::StatusText() const
{
    if (!result_.Ok || result_.Gaps.isEmpty())
        return QStringLiteral("Ready");
    return QStringLiteral("The CSV file %1 is incomplete: %2.")
        .arg(QDir::toNativeSeparators(outPath_), result_.Gaps.join(QStringLiteral("; ")));
}

void CsvExportCommand::Slice()
{
    if (job_->Step(QDeadlineTimer(SliceMilliseconds)))
        return;
    timer_.stop();
    // The rows are written; the sync to the disk and the rename may take long on a slow disk.
    // The worker hands its end back to this thread through the timer, which lives here; a
    // command destroyed meanwhile waits for the worker, and the call posted to its timer is
    // dropped with the timer.
    finish_ = std::async(std::launch::async, [this, job = std::move(job_)]() mutable {
        CsvExportResult result = job->Finish();
        job.reset();
        QMetaObject::invokeMethod(
            &timer_, [this] { End(finish_.get()); }, Qt::QueuedConnection);
        return result;
    });
}

void CsvExportCommand::End(const CsvExportResult &result)
{
    result_ = result;
    if (!result_.Ok)
        ShowMessage(messages_, result_.Error, mb::Exclamation);
    // Emptied before the call, and finish_ is already spent by get(), so the callback may call
    // Start again.
    if (std::function<void(bool)> finished = std::exchange(finished_, {}))
        finished(result_.Ok);
}

} // namespace korvalen::measure
