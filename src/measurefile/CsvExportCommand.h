// The report window's "Export CSV..." command: the "Save CSV As" dialog, then the reading in
// slices of about 10 ms from the event loop and the write (with its sync to the disk) on a
// worker thread, so that the window and the recording's timers keep running while a large
// file is converted; a failure is shown in a message box.
#pragma once

#include "app/common/Seams.h"
#include "measurefile/CsvExport.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>

namespace korvalen::measure {

// The dialog for a measurement file: in its folder, its name with ".csv" proposed, the
// default extension "csv", confirmation before an existing file is replaced.
FileDialogRequest CsvDialogRequest(const QString &measurementFile);

class CsvExportCommand
{
public:
    explicit CsvExportCommand(MessageSeam &messages);
    // Destroying the command stops a running export: no CSV file is written then, unless the
    // write had begun (it is waited for, and then completes or leaves nothing).
    ~CsvExportCommand();
    CsvExportCommand(const CsvExportCommand &) = delete;
    CsvExportCommand &operator=(const CsvExportCommand &) = delete;

    // Asks for the CSV file and starts the export of `measurementFile` as it is on the disk.
    // False when the dialog is cancelled or an export runs already (nothing starts then).
    // `finished` runs once at the end, after a failure has been shown, with true when the
    // CSV file was written.
    bool Start(const QString &measurementFile, std::function<void(bool ok)> finished = {});
    bool Running() const { return exporter_ != nullptr || write_.valid(); }
    // Share of the measurement file read so far, 0..100.
    int Percent() const;
    // The last export's outcome.
    const CsvExportResult &Result() const { return result_; }

private:
    void Slice();
    void End(const CsvExportResult &result);

    MessageSeam &messages_;
    QTimer timer_;
    std::unique_ptr<CsvExporter> exporter_;
    std::future<CsvExportResult> write_;
    QString outPath_;
    std::function<void(bool)> finished_;
    CsvExportResult result_;
};

} // namespace korvalen::measure
