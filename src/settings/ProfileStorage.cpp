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

// Where a name leads, one link at a time: a link is followed only in a folder nobody else can
// change, so a link of the user's own into the common folder meets that folder's rules there.
QString Resolved(QString path)
{
    for (int hop = 0; hop < 8 && !Guarded(path); ++hop) {
        struct stat st;
        if (Lstat(path, st) != 0 || !S_ISLNK(st.st_mode))
            break;
        path = QFileInfo(path).symLinkTarget();
    }
    return path;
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
        failure = errno == ELOOP ? LinkRefused(path) : FailureText("write", path, errno);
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
        failure = FailureText("write", path, error);
    return !error;
}

} // namespace

bool LoadBytes(const QString &path, QByteArray &bytes, QString &failure)
{
    bytes.clear();
    const QString name = Resolved(path);
    // O_NONBLOCK: a planted pipe must not hold the program up.
    const int fd = Open(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) // no such file (below a file, even)
            return true;
        failure =
            errno == ELOOP && Guarded(name) ? LinkRefused(name) : FailureText("read", name, errno);
        return false;
    }
    struct stat st;
    bool read = false;
    if (Fstat(fd, st) != 0 || !S_ISREG(st.st_mode))
        failure = NotRegular(name);
    else if (!(read = ReadAll(fd, bytes)))
        failure = FailureText("read", name, errno);
    Close(fd);
    return read;
}

bool StoreBytes(const QString &path, const QByteArray &bytes, QString &failure)
{
    const QString name = Resolved(path);
    struct stat st;
    const bool exists = Lstat(name, st) == 0;
    if (!exists && errno != ENOENT) {
        failure = FailureText("write", name, errno);
        return false;
    }
    if (!Guarded(name)) {
        // A folder that only lets us rewrite the file itself still gets the value.
        if (exists && S_ISREG(st.st_mode) &&
            ::access(QFile::encodeName(QFileInfo(name).absolutePath()).constData(), W_OK) != 0)
            return InPlace(name, bytes, st, failure);
        return Atomically(name, bytes, 0, failure);
    }
    if (!exists)
        return Atomically(name, bytes, SharedMode, failure);
    if (S_ISLNK(st.st_mode)) {
        failure = LinkRefused(name);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = NotRegular(name);
        return false;
    }
    // Another user's file stays theirs: the sticky bit lets only its owner replace it.
    if (st.st_uid != ::geteuid())
        return InPlace(name, bytes, st, failure);
    return Atomically(name, bytes, SharedMode, failure);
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
