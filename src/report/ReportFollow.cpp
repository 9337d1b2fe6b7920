#include "report/ReportFollow.h"

#include "measurefile/MeasureFormat.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::report {

bool AppendRecordBlock(measure::PageSet &pages, const QByteArray &block)
{
    bool ends = false;
    for (const QByteArrayView line : measure::LinesOf(block)) {
        if (pages.PageEnded())
            pages.AddPage();
        if (measure::IsSeparator(line)) {
            ends = pages.SeparatorEndsPage();
            pages.Last().AppendSeparator();
        } else {
            pages.Last().AppendText(line);
        }
    }
    return ends;
}

UpdateAction ChooseUpdate(bool onDataFile, bool unflushedRecords, bool loadIdle)
{
    if (onDataFile && !unflushedRecords)
        return UpdateAction::AlreadyUpdated;
    if (!loadIdle)
        return UpdateAction::RefuseWhileLoad;
    return onDataFile ? UpdateAction::AppendNew : UpdateAction::SwitchToDataFile;
}

FileIdentity IdentityOf(const QString &path)
{
    // The title line is the head's second line; a damaged head may put it a little later.
    constexpr qint64 TitleSearchBytes = 4096;
    FileIdentity identity;
    // Without waiting for a writer: the name may hold a FIFO, which only a regular file's
    // check below tells apart.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return identity;
    // Of the file opened, not of the name: the two cannot part between the calls.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return identity;
    }
    identity.Exists = true;
    identity.Device = static_cast<quint64>(info.st_dev);
    identity.Inode = static_cast<quint64>(info.st_ino);
    QByteArray start(TitleSearchBytes, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, start.data(), static_cast<size_t>(start.size()), 0);
    ::close(fd);
    start.truncate(got > 0 ? got : 0);
    const QByteArray analyst = measure::AnalystWord.toLatin1();
    for (const QByteArrayView line : measure::LinesOf(start)) {
        if (line.contains(analyst)) {
            identity.TitleLine = line.toByteArray();
            break;
        }
    }
    return identity;
}

} // namespace korvalen::report
