/*
 * Funnels the file layer's system calls through one process-wide hook that a test can use to make
 * them fail. A typical wrapper encodes the path, asks the hook, and either returns -1 with the
 * injected errno or makes the real call. Descriptors carry no name, so while an injector is
 * installed Open records one for each descriptor it returns, later calls look it up and Close
 * drops it. WriteAll and ReadAll loop over Write and Read, so injected faults reach them too. The
 * hook has no lock around it.
 */
#include "common/FileOps.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvalen::fileops {

namespace {

// The test hook: null in the program. Kept here, behind the seam, so that no caller of the
// file layer has to pass it around.
struct Hook
{
    // Not owned: nothing here deletes it, so it must stay alive until another pointer is
    // installed.
    FaultInjector *Injector = nullptr;
    QHash<int, QByteArray> Names; // descriptor -> the name it was opened with, while injecting
};

// A function-local static is built on first use, so a file call made during another file's static
// initialisation still finds it ready.
Hook &TheHook()
{
    static Hook hook;
    return hook;
}

// 0, or the error the injector chose for this call.
int Injected(Call call, const QByteArray &path)
{
    FaultInjector *injector = TheHook().Injector;
    return injector ? injector->Before(call, path) : 0;
}

// A descriptor opened before the injector was installed has no recorded name, so the injector is
// given an empty path for it.
int Injected(Call call, int fd)
{
    Hook &hook = TheHook();
    return hook.Injector ? hook.Injector->Before(call, hook.Names.value(fd)) : 0;
}

int Fail(int error)
{
    errno = error;
    return -1;
}

// The part of a failed write that the injector lets through, at `offset` (-1: the file
// position).
void WritePart(int fd, const void *data, size_t size, off_t offset)
{
    FaultInjector *injector = TheHook().Injector;
    // The clamp keeps an injector's answer from reading past `data`: for a 100-byte write, an
    // answer of 150 still writes 100.
    const size_t part = injector ? std::min(injector->BytesBeforeFailing(size), size) : 0;
    if (part == 0)
        return;
    // The result is dropped on purpose, as the caller reports the injected error either way.
    if (offset < 0)
        (void)!::write(fd, data, part);
    else
        (void)!::pwrite(fd, data, part, offset);
}

} // namespace

const char *CallName(Call call)
{
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Read:
        return "read";
    case Call::Write:
        return "write";
    case Call::Fsync:
        return "fsync";
    case Call::Ftruncate:
        return "ftruncate";
    case Call::Fallocate:
        return "fallocate";
    case Call::Fchmod:
        return "fchmod";
    case Call::Rename:
        return "rename";
    case Call::Unlink:
        return "unlink";
    case Call::Mkdir:
        return "mkdir";
    case Call::Close:
        return "close";
    }
    return "?";
}

int Open(const QString &path, int flags, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (const int error = Injected(Call::Open, name))
        return Fail(error);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    // Inserting overwrites an older entry, which matters because the system reuses descriptor
    // numbers.
    if (fd >= 0 && TheHook().Injector)
        TheHook().Names.insert(fd, name);
    return fd;
}

ssize_t Read(int fd, void *buffer, size_t size)
{
    if (const int error = Injected(Call::Read, fd))
        return Fail(error);
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t Write(int fd, const void *data, size_t size)
{
    if (const int error = Injected(Call::Write, fd)) {
        // The partial write comes first because it may itself change errno; Fail then sets the
        // injected value last.
        WritePart(fd, data, size, -1);
        return Fail(error);
    }
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t PWrite(int fd, const void *data, size_t size, off_t offset)
{
    if (const int error = Injected(Call::Write, fd)) {
        WritePart(fd, data, size, offset);
        return Fail(error);
    }
    ssize_t n;
    do {
        n = ::pwrite(fd, data, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t PRead(int fd, void *buffer, size_t size, off_t offset)
{
    if (const int error = Injected(Call::Read, fd))
        return Fail(error);
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int Fsync(int fd)
{
    if (const int error = Injected(Call::Fsync, fd))
        return Fail(error);
    // Asked after Before, so a test that skips syncing can still make a chosen fsync fail.
    if (TheHook().Injector && TheHook().Injector->SkipSync())
        return 0;
    return ::fsync(fd);
}

int Ftruncate(int fd, off_t size)
{
    if (const int error = Injected(Call::Ftruncate, fd))
        return Fail(error);
    return ::ftruncate(fd, size);
}

int Reserve(int fd, off_t offset, off_t size)
{
    if (const int error = Injected(Call::Fallocate, fd))
        return Fail(error);
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, size);
}

int Fchmod(int fd, mode_t mode)
{
    if (const int error = Injected(Call::Fchmod, fd))
        return Fail(error);
    return ::fchmod(fd, mode);
}

int Rename(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    // The injector is told only the old name, so a test that picks a rename by path must match the
    // source.
    if (const int error = Injected(Call::Rename, a))
        return Fail(error);
    return ::rename(a.constData(), QFile::encodeName(to).constData());
}

int Unlink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (const int error = Injected(Call::Unlink, name))
        return Fail(error);
    return ::unlink(name.constData());
}

int Mkdir(const QString &path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (const int error = Injected(Call::Mkdir, name))
        return Fail(error);
    return ::mkdir(name.constData(), mode);
}

int Close(int fd)
{
    // The injector is asked before the name is removed, since the lookup needs it. Fail runs after
    // ::close so that the injected errno is the one left. There is no retry on EINTR: Linux has
    // already freed the number, and a second close could hit another file.
    const int error = Injected(Call::Close, fd);
    TheHook().Names.remove(fd);
    const int result = ::close(fd);
    return error ? Fail(error) : result;
}

int Lstat(const QString &path, struct stat &info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info);
}

int Stat(const QString &path, struct stat &info)
{
    return ::stat(QFile::encodeName(path).constData(), &info);
}

int Fstat(int fd, struct stat &info)
{
    return ::fstat(fd, &info);
}

// A short write moves on through the data: if 4 of 10 bytes are taken, the next call offers the
// remaining 6. Bytes written before a failure stay in the file, so undoing them is up to the
// caller, as DurableFile::RollBack does. A size of 0 succeeds without any call.
bool WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = Write(fd, data, static_cast<size_t>(size));
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC; // a write that makes no progress: the medium is full
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Only a read of 0 bytes ends the loop, not a short one. A 70000-byte file typically arrives as
// 65536, 4464 and then 0, and the buffer is trimmed to the real length each time.
bool ReadAll(int fd, QByteArray &bytes)
{
    bytes.clear();
    constexpr qsizetype Chunk = 1 << 16;
    while (true) {
        const qsizetype at = bytes.size();
        bytes.resize(at + Chunk);
        const ssize_t n = Read(fd, bytes.data() + at, Chunk);
        if (n < 0) {
            // Freeing the buffer may change errno, so it is saved around the clear.
            const int error = errno;
            bytes.clear();
            errno = error;
            return false;
        }
        bytes.resize(at + n);
        if (n == 0)
            return true;
    }
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FailureText(const char *what, const QString &path, int error)
{
    // The three-argument arg() substitutes in a single pass, so a path that itself contains "%3"
    // is left intact.
    return QStringLiteral("Cannot %1 %2: %3")
        .arg(QLatin1String(what), QDir::toNativeSeparators(path), Reason(error));
}

FaultInjector *SetFaultInjector(FaultInjector *injector)
{
    Hook &hook = TheHook();
    FaultInjector *previous = hook.Injector;
    hook.Injector = injector;
    // Descriptors still open from before lose their names here, so a new injector sees an empty
    // path for them.
    hook.Names.clear();
    return previous;
}

void NoteUncovered(const char *what)
{
    if (FaultInjector *injector = TheHook().Injector)
        injector->Uncovered(what);
}

} // namespace korvalen::fileops
