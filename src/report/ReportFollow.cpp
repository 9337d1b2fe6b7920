#include "report/ReportFollow.h"

#include "measurefile/MeasureFormat.h"

#include <QFile>

#include <sys/stat.h>

namespace korvalen::report {

bool AppendRecordBlock(PageSet &pages, const QByteArray &block)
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return identity;
    identity.Exists = true;
    // Of the file opened, not of the name: the two cannot part between the calls.
    struct stat info;
    if (::fstat(file.handle(), &info) == 0) {
        identity.Device = static_cast<quint64>(info.st_dev);
        identity.Inode = static_cast<quint64>(info.st_ino);
    }
    const QByteArray start = file.read(TitleSearchBytes);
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
