/*
 * Covers a folder with an in-memory disk until destruction; the folder itself stays.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace korvalen::test {

SmallDisk::SmallDisk(const QString &folder)
    : folder_(folder)
{
    QDir().mkpath(folder_);
    mounted_ =
        ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=64k") == 0;
}

SmallDisk::~SmallDisk()
{
    // A failed mount leaves nothing to detach.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

} // namespace korvalen::test
