// The report window's "Export CSV..." command: the "Save CSV As" dialog, then the export in
// slices of about 10 ms from the event loop, each reading a part of the measurement file and
// writing its rows, and the final sync to the disk on a worker thread, so that the window and
// the recording's timers keep running while a large file is converted; a failure is shown in a
// message box.
#pragma once

#include "common/Seams.h"
#include "measurefile/CsvExport.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>

namespace korvalen::measure {

// The file types of the dialog: the first is the comma layout, this one the semicolon layout.
inline const QString CommaDecimalFileType =
    QStringLiteral("CSV for comma-decimal spreadsheets (*.csv)");

// The dialog for a measurement file: in its folder, its name with ".csv" proposed, the
// default extension "csv", a file type for each layout, confirmation before an existing file
// is replaced. `chosenType` receives the file type the dialog was left on.
FileDialogRequest CsvDialogRequest(const QString &measurementFile, QString *chosenType = nullptr);
CsvLayout LayoutOfFileType(const QString &fileType);

class CsvExportCommand
{
public:
    explicit CsvExportCommand(MessageSeam &messages);
    // Destroying the command stops a running export: no CSV file is written then, unless the
    // final sync had begun (it is waited for, and then completes or leaves nothing).
    ~CsvExportCommand();
    CsvExportCommand(const CsvExportCommand &) = delete;
    CsvExportCommand &operator=(const CsvExportCommand &) = delete;

    // Asks for the CSV file and starts the export of `measurementFile` as it is on the disk.
    // False when the dialog is cancelled or an export runs already (nothing starts then).
    // `finished` runs once at the end, after a failure has been shown, with true when the
    // CSV file was written.
    bool Start(const QString &measurementFile, std::function<void(bool ok)> finished = {});
    bool Running() const { return job_ != nullptr || finish_.valid(); }
    // Share of the measurement file read so far, 0..100.
    int Percent() const;
    // The last export's outcome.
    const CsvExportResult &Result() const { return result_; }
    // The status line after the last export: "Ready", or what the CSV file lacks.
    QString StatusText() const;

private:
    void Slice();
    void End(const CsvExportResult &result);

    MessageSeam &messages_;
    QTimer timer_;
    std::unique_ptr<CsvExportJob> job_;
    std::future<CsvExportResult> finish_;
    QString outPath_;
    std::function<void(bool)> finished_;
    CsvExportResult result_;
};

} // namespace korvalen::measure
