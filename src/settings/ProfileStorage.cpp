#include "settings/ProfileStorage.h"

#include "app/common/FileOps.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::profile {

using namespace fileops;

namespace {

// All users of the machine share the common file.
constexpr mode_t SharedMode = 0666;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString Failed(const char *what, const QString &path, int error)
{
    return QStringLiteral("Cannot %1 %2: %3").arg(QLatin1String(what), Native(path), Reason(error));
}

QString LinkRefused(const QString &path)
{
    return QStringLiteral("%1 is a symbolic link, which is not followed in a folder that other "
                          "users can change")
        .arg(Native(path));
}

QString NotRegular(const QString &path)
{
    return QStringLiteral("%1 is not a regular file").arg(Native(path));
}

bool Guarded(const QString &path)
{
    return measure::OthersMayChange(QFileInfo(path).absolutePath());
}

bool Atomically(const QString &path, const QByteArray &bytes, mode_t mode, QString &failure)
{
    try {
        measure::WriteAtomically(path, bytes, mode);
        return true;
    } catch (const RunError &error) {
        failure = error.Text();
        return false;
    }
}

// Rewrites the regular file `expected` names, in place. A longer text gets its room reserved
// first, so that a full disk stops the save before anything changed; a shorter one is padded
// with blanks up to the old end, which read as nothing, and only then cut.
bool InPlace(const QString &path, const QByteArray &bytes, const struct stat &expected,
             QString &failure)
{
    // No O_CREAT: the kernel refuses it on another user's file in a sticky folder.
    const int fd = Open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        failure = errno == ELOOP ? LinkRefused(path) : Failed("write", path, errno);
        return false;
    }
    struct stat now;
    if (Fstat(fd, now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != expected.st_dev ||
        now.st_ino != expected.st_ino) {
        Close(fd);
        failure = NotRegular(path);
        return false;
    }
    const qint64 size = bytes.size();
    const qint64 old = now.st_size;
    int error = 0;
    if (size > old && Reserve(fd, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    QByteArray text = bytes;
    if (size < old)
        text.append(old - size, ' ');
    for (qint64 done = 0; !error && done < text.size();) {
        const ssize_t n = PWrite(fd, text.constData() + done, size_t(text.size() - done), done);
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (!error && Fsync(fd) != 0)
        error = errno;
    if (!error && size < old && Ftruncate(fd, size) == 0)
        Fsync(fd);
    Close(fd);
    if (error)
        failure = Failed("write", path, error);
    return !error;
}

} // namespace

bool LoadBytes(const QString &path, QByteArray &bytes, QString &failure)
{
    bytes.clear();
    const bool guarded = Guarded(path);
    // O_NONBLOCK: a planted pipe must not hold the program up.
    const int fd = Open(path, O_RDONLY | O_NONBLOCK | (guarded ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) // no such file (below a file, even)
            return true;
        failure = guarded && errno == ELOOP ? LinkRefused(path) : Failed("read", path, errno);
        return false;
    }
    struct stat st;
    bool read = false;
    if (Fstat(fd, st) != 0 || !S_ISREG(st.st_mode))
        failure = NotRegular(path);
    else if (!(read = ReadAll(fd, bytes)))
        failure = Failed("read", path, errno);
    Close(fd);
    return read;
}

bool StoreBytes(const QString &path, const QByteArray &bytes, QString &failure)
{
    struct stat st;
    const bool exists = Lstat(path, st) == 0;
    if (!exists && errno != ENOENT) {
        failure = Failed("write", path, errno);
        return false;
    }
    if (!Guarded(path)) {
        // The user's own folder: a link the user made leads to the file meant.
        QString target = path;
        if (exists && S_ISLNK(st.st_mode)) {
            const QFileInfo link(path);
            target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
        }
        // A folder that only lets us rewrite the file itself still gets the value.
        struct stat file;
        if (::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK) != 0 &&
            Stat(target, file) == 0 && S_ISREG(file.st_mode))
            return InPlace(target, bytes, file, failure);
        return Atomically(target, bytes, 0, failure);
    }
    if (!exists)
        return Atomically(path, bytes, SharedMode, failure);
    if (S_ISLNK(st.st_mode)) {
        failure = LinkRefused(path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = NotRegular(path);
        return false;
    }
    // Another user's file stays theirs: the sticky bit lets only its owner replace it.
    if (st.st_uid != ::geteuid())
        return InPlace(path, bytes, st, failure);
    return Atomically(path, bytes, SharedMode, failure);
}

QString UnusableFile(const QString &path)
{
    if (!Guarded(path))
        return {};
    struct stat st;
    if (Lstat(path, st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return LinkRefused(path);
    if (!S_ISREG(st.st_mode))
        return NotRegular(path);
    return {};
}

} // namespace korvalen::profile
