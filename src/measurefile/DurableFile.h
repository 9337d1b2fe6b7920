// Writes that either reach the disk whole or leave the file as it was: a recording runs for days
// unattended, and a full disk or a vanished folder must neither go unnoticed nor leave half a
// record behind.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvalen::measure {

// One write session on a file. Every failure throws RunError with the path and the system's
// reason ("Cannot open <path>: <reason>", "Cannot write <path>: <reason>"); a session that is
// not committed (a failed write, an exception on the way) cuts the file back to the size it had
// when the session began.
class DurableFile
{
public:
    enum class Mode {
        Append,  // keep the contents, add at the end; create the file when missing
        Replace, // create the file or empty it
    };

    DurableFile(const QString &path, Mode mode);
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    void Write(const QByteArray &bytes);
    // Flushes to the disk (and the folder entry of a file this session created) and closes.
    void Commit();

private:
    [[noreturn]] void Fail(const char *what, int error);
    void RollBack();

    QString path_;
    int fd_ = -1;
    qint64 sizeBefore_ = 0;
    bool created_ = false;
};

// Writes a whole small file through a sibling and a rename, so that a reader finds either the
// old contents or the new ones. Throws RunError, and the sibling is gone then.
void WriteAtomically(const QString &path, const QByteArray &bytes);

// Makes a creation, rename or removal inside the folder of `path` durable; errors are ignored
// (some file systems cannot sync a folder).
void SyncFolderOf(const QString &path);

// Appends the lines of `source` to `target` (creating it), each ending in CR LF, then flushes
// the target to the disk. Throws RunError; the target then holds nothing of `source`.
void AppendFileLines(const QString &source, const QString &target);

} // namespace korvalen::measure
