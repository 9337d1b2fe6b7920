// What sits beside a temporary record file "4chXXXXXX.tmp": "<name>.lock", held by the run that
// writes it, and "<name>.note", which names the measurement file the records are meant for. A
// file whose lock nobody holds belongs to a run that ended without flushing it. Records that
// could not reach their measurement file wait in "<name>-<n>.tmp" with a note of their own.
// Shared by the temporary file and the start-up recovery.
#pragma once

#include "measurefile/RecordFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>

#include <memory>

namespace korvalen::measure {

inline const QString TempSuffix = QStringLiteral(".tmp");
inline const QString NoteSuffix = QStringLiteral(".note");
inline const QString LockSuffix = QStringLiteral(".lock");

inline std::unique_ptr<QLockFile> NewLock(const QString &tempPath)
{
    auto lock = std::make_unique<QLockFile>(TempRecordFile::LockPathOf(tempPath));
    // Our runs last for days; only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

// The measurement file a note names; empty without a note.
inline QString ReadNote(const QString &notePath)
{
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(note.readLine()).trimmed();
}

inline void RemoveEmptyFile(const QString &path)
{
    if (QFileInfo::exists(path) && QFileInfo(path).size() == 0)
        QFile::remove(path);
}

} // namespace korvalen::measure
