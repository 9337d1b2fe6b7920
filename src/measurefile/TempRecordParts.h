// What sits beside a temporary record file "4chXXXXXX.tmp": "<name>.lock", held by the run that
// writes it, and "<name>.note", which names the measurement file the records are meant for. A
// file whose lock nobody holds belongs to a run that ended without flushing it. Records that
// could not reach their measurement file wait in "<name>-<n>.tmp" with a note of their own.
// Shared by the temporary file and the start-up recovery.
#pragma once

#include "app/common/FileOps.h"
#include "measurefile/DurableFile.h"
#include "measurefile/RecordFiles.h"

#include <QLockFile>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <memory>

namespace korvalen::measure {

inline const QString TempSuffix = QStringLiteral(".tmp");
inline const QString NoteSuffix = QStringLiteral(".note");
inline const QString LockSuffix = QStringLiteral(".lock");

// Kept file `n` of the temporary file `tempPath`: "4chAbc123-2.tmp" beside "4chAbc123.tmp".
inline QString KeptPathOf(const QString &tempPath, int n)
{
    QString base = tempPath;
    base.chop(TempSuffix.size());
    return base + QLatin1Char('-') + QString::number(n) + TempSuffix;
}

// Whether a file name is that of a kept file (KeptPathOf).
inline bool IsKeptName(const QString &name)
{
    static const QRegularExpression kept(QStringLiteral("-[0-9]+") +
                                         QRegularExpression::escape(TempSuffix) + QLatin1Char('$'));
    return kept.match(name).hasMatch();
}

inline std::unique_ptr<QLockFile> NewLock(const QString &tempPath)
{
    auto lock = std::make_unique<QLockFile>(TempRecordFile::LockPathOf(tempPath));
    // Our runs last for days; only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

// QLockFile makes and removes its file with calls of its own, out of the file seam's reach: the
// attempt and, when it succeeds, the release that follows are counted as such.
inline bool TryLockNow(QLockFile &lock)
{
    fileops::NoteUncovered("QLockFile::tryLock");
    const bool locked = lock.tryLock(0);
    if (locked)
        fileops::NoteUncovered("QLockFile::unlock");
    return locked;
}

// The measurement file a note names: empty text without a note. False when the note is there
// but cannot be read; `target` is then empty too.
inline bool ReadNote(const QString &notePath, QString &target)
{
    target.clear();
    const int fd = fileops::Open(notePath, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    QByteArray bytes;
    const bool read = fileops::ReadAll(fd, bytes);
    fileops::Close(fd);
    if (read)
        target = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).trimmed();
    return read;
}

inline void RemoveEmptyFile(const QString &path)
{
    if (FileSize(path) == 0)
        TryRemove(path);
}

// A file whose lines have just been appended elsewhere must not stay as it is: the next flush
// or start would append them a second time. When it cannot be removed it is emptied.
inline void DiscardAppended(const QString &path)
{
    if (TryRemove(path))
        return;
    const int fd = fileops::Open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    if (fd >= 0)
        fileops::Close(fd);
}

} // namespace korvalen::measure
