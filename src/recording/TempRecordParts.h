// What sits beside a temporary record file "4chXXXXXX.tmp": "<name>.lock", held by the run that
// writes it, and "<name>.note", which names the measurement file the records are meant for and,
// while they are being appended to it, where their append began. A file whose lock nobody holds
// belongs to a run that ended without flushing it. Records that could not reach their
// measurement file wait in "<name>-<n>.tmp" with a note of their own. Shared by the temporary
// file and the start-up recovery.
#pragma once

#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "recording/TempRecordFile.h"

#include <QLockFile>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>

namespace korvalen {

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

// What a note says. Its first line names the measurement file (all that notes of earlier
// versions hold, and all that an earlier version reads); while the records are being appended
// to it, a second line "append-from <length>" gives the length the measurement file had
// before the first of their bytes went in, so that the next flush or start can take an append
// that was cut short back out and do it again, once.
struct Note
{
    QString Target;
    qint64 AppendFrom = -1; // -1: no append under way
};

inline const QByteArray AppendFromWord = QByteArrayLiteral("append-from ");

inline QByteArray NoteBytes(const Note &note)
{
    QByteArray bytes = note.Target.toUtf8() + '\n';
    if (note.AppendFrom >= 0)
        bytes += AppendFromWord + QByteArray::number(note.AppendFrom) + '\n';
    return bytes;
}

inline Note ParseNote(const QByteArray &bytes)
{
    Note note;
    const qsizetype end = bytes.indexOf('\n');
    note.Target = QString::fromUtf8(bytes.left(end)).trimmed();
    if (end < 0)
        return note;
    const QByteArray second = bytes.mid(end + 1).split('\n').first().trimmed();
    if (!second.startsWith(AppendFromWord))
        return note; // nothing under way, or a line this version does not know
    const QByteArray digits = second.mid(AppendFromWord.size());
    qint64 length = -1;
    const auto [rest, error] =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), length);
    if (error == std::errc() && rest == digits.constData() + digits.size() && length >= 0)
        note.AppendFrom = length;
    return note;
}

// The note beside a file: an empty one without a note. False when the note is there but
// cannot be read; `note` is then empty too.
inline bool ReadNote(const QString &notePath, Note &note)
{
    note = {};
    const int fd = fileops::Open(notePath, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    QByteArray bytes;
    const bool read = fileops::ReadAll(fd, bytes);
    fileops::Close(fd);
    if (read)
        note = ParseNote(bytes);
    return read;
}

// Written whole or not at all, and on the disk before it returns. Throws RunError.
inline void WriteNote(const QString &notePath, const Note &note)
{
    WriteAtomically(notePath, NoteBytes(note));
}

// Whether `name` is what a note's atomic write leaves beside it when the run ends in the
// middle of it ("<note>.<something>").
inline bool IsNoteSibling(const QString &name)
{
    return name.contains(TempSuffix + NoteSuffix + QLatin1Char('.'));
}

// Appends the lines of `source` to `target` (creating it) and removes `source`, once, whatever
// ends the run on the way: the note beside `source` tells the next flush or start how far an
// append that was cut short had come. Called with the lock of `source` held. Afterwards the
// note names `target` alone, or is gone with `after` Removed. A missing or empty `source`
// brings nothing. Throws RunError; `target` then holds nothing of `source`, or only what the
// note still tells of.
enum class NoteAfter { NamesTarget, Removed };
void AppendOnce(const QString &source, const QString &target, NoteAfter after);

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

} // namespace korvalen
