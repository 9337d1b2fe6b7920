#include "settings/ProfileStorage.h"

#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "common/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

QString HardLinkRefused(const QString &path, nlink_t names)
{
    return QStringLiteral("%1 is a hard link (one file under %2 names), which is not used in a "
                          "folder that other users can change")
        .arg(Native(path))
        .arg(qulonglong(names));
}

// "is" for a file found so, "would grow to" for a save that would make it so.
QString TooLarge(const QString &path, qint64 size, const char *is = "is")
{
    return QStringLiteral("%1 %2 %3 MiB (%4 bytes), larger than the %5 MiB a settings file may "
                          "hold")
        .arg(Native(path), QLatin1String(is), QString::number(double(size) / (1 << 20), 'f', 1),
             QString::number(size), QString::number(MaxFileSize >> 20));
}

QString Unreadable(const QString &path, int error)
{
    return QStringLiteral("%1 cannot be read (%2)").arg(Native(path), Reason(error));
}

bool Guarded(const QString &path)
{
    return OthersMayChange(QFileInfo(path).absolutePath());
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
        WriteAtomically(path, bytes, mode);
        return true;
    } catch (const RunError &error) {
        failure = error.Text();
        return false;
    }
}

// Rewrites the regular file `expected` names, in place. A longer text gets its room reserved
// first, so that a full disk stops the save before anything changed; a shorter one is padded
// with blanks up to the old end, which read as nothing, and only then cut.
bool InPlace(const QString &path, QByteArray &bytes, const struct stat &expected, QString &failure)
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
    // A second name made since the look, or a file grown since it was read: left alone.
    QString refused;
    if (now.st_nlink != 1 && Guarded(path))
        refused = HardLinkRefused(path, now.st_nlink);
    else if (now.st_size > MaxFileSize)
        refused = TooLarge(path, now.st_size);
    if (!refused.isEmpty()) {
        Close(fd);
        failure = refused;
        return false;
    }
    const qint64 size = bytes.size();
    const qint64 old = now.st_size;
    int error = 0;
    if (size > old && Reserve(fd, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    // Padded in the room the file was read into, so that no copy of it is made; written as one,
    // so that no part of the new text stands before an end of the old one.
    if (size < old)
        bytes.append(old - size, ' ');
    for (qint64 done = 0; !error && done < bytes.size();) {
        const ssize_t n = PWrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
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

// The whole file, up to MaxFileSize: a file that grows past it while it is read is refused
// too, and the memory taken is the file's size, not more.
bool ReadBounded(int fd, const QString &path, qint64 size, qsizetype spare, QByteArray &bytes,
                 QString &failure)
{
    // One byte more than expected shows the end of the file, or that it grew.
    qsizetype room = qsizetype(std::min(size, MaxFileSize)) + 1;
    bytes = QByteArray(room + spare, Qt::Uninitialized); // untouched room costs no memory
    bytes.truncate(room);
    qsizetype done = 0;
    while (true) {
        if (done == room) {
            if (done > MaxFileSize)
                break;
            room = qsizetype(std::min<qint64>(qint64(room) * 2, MaxFileSize + 1));
            bytes.resize(room); // rare: the file grew while it was read
        }
        const ssize_t n = Read(fd, bytes.data() + done, size_t(room - done));
        if (n < 0) {
            failure = FailureText("read", path, errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > MaxFileSize) {
        struct stat now;
        failure = TooLarge(path, Fstat(fd, now) == 0 ? std::max<qint64>(now.st_size, done) : done);
        bytes.clear();
        return false;
    }
    bytes.truncate(done);
    return true;
}

} // namespace

bool LoadBytes(const QString &path, QByteArray &bytes, QString &failure, qsizetype spare)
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
    else if (st.st_nlink != 1 && Guarded(name))
        failure = HardLinkRefused(name, st.st_nlink);
    else if (st.st_size > MaxFileSize)
        failure = TooLarge(name, st.st_size); // refused before a byte of it is read
    else
        read = ReadBounded(fd, name, st.st_size, spare, bytes, failure);
    Close(fd);
    return read;
}

bool StoreBytes(const QString &path, QByteArray bytes, QString &failure)
{
    const QString name = Resolved(path);
    if (bytes.size() > MaxFileSize) {
        failure = TooLarge(name, bytes.size(), "would grow to");
        return false;
    }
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
    if (st.st_nlink != 1) {
        failure = HardLinkRefused(name, st.st_nlink);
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
    if (st.st_nlink != 1)
        return HardLinkRefused(path, st.st_nlink);
    if (st.st_size > MaxFileSize)
        return TooLarge(path, st.st_size);
    // Another user's file this user may not read would leave the run without settings to save.
    const int fd = Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? QString() : Unreadable(path, errno);
    Close(fd);
    return {};
}

} // namespace korvalen::profile
