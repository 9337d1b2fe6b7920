#include "measurefile/DurableFile.h"

#include "app/common/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::measure {

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenFile(const QByteArray &name, int flags)
{
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

DurableFile::DurableFile(const QString &path, Mode mode)
    : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    const int base = O_WRONLY | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    fd_ = OpenFile(name, base);
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = OpenFile(name, base | O_CREAT);
        created_ = fd_ >= 0;
    }
    if (fd_ < 0)
        throw RunError(QStringLiteral("Cannot open %1: %2")
                           .arg(QDir::toNativeSeparators(path), Reason(errno)));
    struct stat st;
    if (::fstat(fd_, &st) == 0)
        sizeBefore_ = st.st_size;
}

DurableFile::~DurableFile()
{
    if (fd_ >= 0)
        RollBack();
}

void DurableFile::Write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("write", errno);
        if (n == 0)
            Fail("write", ENOSPC); // a write that makes no progress: the medium is full
        data += n;
        left -= n;
    }
}

void DurableFile::Commit()
{
    // Delayed allocation can report a full disk only here.
    if (::fsync(fd_) != 0)
        Fail("write", errno);
    // After a successful fsync the bytes are on the disk; a failing close cannot take them back.
    ::close(fd_);
    fd_ = -1;
    if (created_)
        SyncFolderOf(path_);
}

void DurableFile::Fail(const char *what, int error)
{
    RollBack();
    throw RunError(QStringLiteral("Cannot %1 %2: %3")
                       .arg(QLatin1String(what), QDir::toNativeSeparators(path_), Reason(error)));
}

void DurableFile::RollBack()
{
    if (fd_ < 0)
        return;
    // Cutting back needs no new blocks, so it works on a full disk too.
    if (::ftruncate(fd_, sizeBefore_) == 0)
        ::fsync(fd_);
    ::close(fd_);
    fd_ = -1;
}

void WriteAtomically(const QString &path, const QByteArray &bytes)
{
    const QString sibling = path + QStringLiteral(".new");
    try {
        DurableFile file(sibling, DurableFile::Mode::Replace);
        file.Write(bytes);
        file.Commit();
    } catch (const RunError &) {
        QFile::remove(sibling); // a write that failed half-way leaves nothing behind
        throw;
    }
    if (::rename(QFile::encodeName(sibling).constData(), QFile::encodeName(path).constData()) !=
        0) {
        const int error = errno;
        QFile::remove(sibling);
        throw RunError(QStringLiteral("Cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(path), Reason(error)));
    }
    SyncFolderOf(path);
}

void SyncFolderOf(const QString &path)
{
    const int fd =
        OpenFile(QFile::encodeName(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void AppendFileLines(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw RunError(QStringLiteral("Cannot open %1: %2")
                           .arg(QDir::toNativeSeparators(source), in.errorString()));
    DurableFile out(target, DurableFile::Mode::Append);
    // Lines the writers made end in CR LF already; a bare LF gets its CR and an unfinished last
    // line its CR LF, so the next block starts on a line of its own.
    constexpr qint64 ChunkSize = 1 << 16;
    char previous = '\n';
    QByteArray converted;
    while (true) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        converted.clear();
        converted.reserve(chunk.size() + chunk.size() / 8);
        for (const char c : chunk) {
            if (c == '\n' && previous != '\r')
                converted.append('\r');
            converted.append(c);
            previous = c;
        }
        out.Write(converted);
    }
    if (in.error() != QFileDevice::NoError)
        throw RunError(QStringLiteral("Cannot read %1: %2")
                           .arg(QDir::toNativeSeparators(source), in.errorString()));
    if (previous != '\n')
        out.Write(QByteArrayLiteral("\r\n"));
    out.Commit();
}

} // namespace korvalen::measure
