// Reading a measurement file into the report's list pages, without the window: the title line
// (project, analyst, creation time), the head with its channel kinds, then the records by the
// page rule. The work runs in steps of a given length, so that the window can serve its events
// between them; a step stops at once when a stop was asked for.
#pragma once

#include "measurefile/LineReader.h"
#include "measurefile/MeasureHead.h"
#include "report/ReportState.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace korvalen::report {

// What the load tells the graph while it runs.
struct LoadHooks
{
    // After record 51 of an ordinary file (while loading goes on).
    std::function<void()> InitGraphDraw;
    // After every record of the graph page, with GraphRecords just set.
    std::function<void(bool withValue)> SetScrollRange;
};

struct LoadOptions
{
    // A full load (title, head, progress, record counting); false appends the lines to the
    // last page, as an update does.
    bool Progress = true;
    qint64 From = 0; // the byte the reading begins at
    int ChannelCount = 4;
    // Lines per step at most; 0 leaves it to the time given to Step (tests make steps small).
    int StepLineLimit = 0;
};

enum class LoadStatus {
    Running,  // more to read
    Finished, // the end of the file
    Stopped,  // a stop was asked for; the pages keep what was read
    Failed,   // Error() tells why; the pages keep what was read
};

struct TitleInfo
{
    bool Found = false; // the file has the line holding "Analyst"
    QString ProjectName;
    QString Analyst;
    QString Created;
};

class ReportLoader
{
public:
    ReportLoader(ReportState &report, const QString &path, LoadOptions options, LoadHooks hooks);

    // False with Error() set when the file cannot be opened.
    bool Open();
    // Reads for about `milliseconds`, then returns.
    LoadStatus Step(int milliseconds);
    void RequestStop() { stopRequest_ = true; }

    // "Loading data, 42% complete. [Press ESC to stop loading]", for Percent() or `percent`.
    QString ProgressText() const { return ProgressText(Percent()); }
    static QString ProgressText(int percent);
    int Percent() const;

    const QString &Error() const { return error_; }
    // Open failed because the name holds no regular file (a device, a FIFO, a folder).
    bool NotRegularFile() const { return reader_.NotRegularFile(); }
    const TitleInfo &Title() const { return title_; }
    // True once the graph was drawn during the load (after record 51).
    bool Drawn() const { return drawn_; }
    // The file ended before the size it had when it was opened.
    bool Shrank() const { return reader_.BytesRead() < reader_.Size(); }
    qint64 Size() const { return reader_.Size(); }
    // The position after the last line read.
    qint64 Position() const { return reader_.BytesRead(); }
    // Record lines ("Record " + number + TAB) read, the head's last line included.
    qint64 RecordLines() const { return recordLines_; }
    // The status line after the load (`atEnd`: it read to the file's end): "Ready", followed
    // by the torn and unnumbered records that the shown file's pages hold, as the CSV export
    // names them.
    static QString StatusAfterLoad(const ReportState &report, bool atEnd);

private:
    enum class Phase { Title, Head, Body };

    // The records, from the line after the head on; `taken` counts the step's lines so far.
    LoadStatus BodyStep(const QElapsedTimer &clock, int milliseconds, int taken);
    LoadStatus EndOfReading();
    // One line each; false when the load cannot go on (Error() set).
    void TakeTitleLine(QByteArrayView line);
    bool TakeHeadLine(QByteArrayView line);
    void TakeSeparator();
    bool Add(QByteArrayView line);
    // Add for a line known not to be a separator: a full load keeps its place in the file, an
    // update (a few records at the end) a copy.
    bool AddText(QByteArrayView line);
    void EndHead();
    static QString PageFull();

    ReportState &report_;
    measure::LineReader reader_;
    LoadOptions options_;
    LoadHooks hooks_;

    Phase phase_;
    qint64 titleLines_ = 0;
    qint64 characters_ = 0;
    qint64 recordLines_ = 0;
    int fileChannels_ = 0; // fields of the head's "Channel :" row
    bool drawn_ = false;
    bool stopRequest_ = false;
    measure::HeadChannels channels_;
    TitleInfo title_;
    QString error_;
};

} // namespace korvalen::report
