// The one door of the file layer to the operating system: every call that can fail while the
// program keeps its records and settings (open, read, write, fsync, rename, remove, ...) goes
// through these thin wrappers, so that a test can make the Nth of them fail with a chosen
// error and watch what the program does about it.
//
// The wrappers behave as the system calls they wrap: -1 (or a negative count) and errno on
// failure. Open adds O_CLOEXEC; Open, Read and Write retry after EINTR.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace korvalen::fileops {

enum class Call : uint8_t {
    Open,
    Read,
    Write,
    Fsync,
    Ftruncate,
    Fallocate,
    Fchmod,
    Rename,
    Unlink,
    Mkdir,
    Close,
};
const char *CallName(Call call);

int Open(const QString &path, int flags, mode_t mode = 0666);
ssize_t Read(int fd, void *buffer, size_t size);
ssize_t Write(int fd, const void *data, size_t size);
ssize_t PWrite(int fd, const void *data, size_t size, off_t offset);
// Reads at `offset` without moving the file position; counted as a read.
ssize_t PRead(int fd, void *buffer, size_t size, off_t offset);
int Fsync(int fd);
int Ftruncate(int fd, off_t size);
// Reserves room for `size` bytes from `offset` without changing the file's size or contents,
// so that a later write into it cannot find the disk full.
int Reserve(int fd, off_t offset, off_t size);
int Fchmod(int fd, mode_t mode);
int Rename(const QString &from, const QString &to);
int Unlink(const QString &path);
int Mkdir(const QString &path, mode_t mode);
// The descriptor is released even when the call reports an error, as close(2) does on Linux.
int Close(int fd);

// Questions that change nothing: never made to fail.
int Lstat(const QString &path, struct stat &info);
int Stat(const QString &path, struct stat &info);
int Fstat(int fd, struct stat &info);

// Writes all of `data`; false with errno set when a call failed. A write that makes no
// progress counts as a full disk (ENOSPC).
bool WriteAll(int fd, const char *data, qint64 size);
// Reads the whole file from the current position; false with errno set when a read failed.
bool ReadAll(int fd, QByteArray &bytes);

// The system's text for an error number.
QString Reason(int error);
// "Cannot <what> <path>: <reason>": how the file layer tells a call that failed.
QString FailureText(const char *what, const QString &path, int error);

// The test side. While an injector is installed, each wrapped call asks it first; a call it
// fails does nothing (a close still releases its descriptor) and reports the error returned.
class FaultInjector
{
public:
    virtual ~FaultInjector() = default;
    // 0 lets the call run; an error number makes it fail with that error. `path` is the file
    // the call is about (for a descriptor, the name it was opened with).
    virtual int Before(Call call, const QByteArray &path) = 0;
    // The program's own calls the seam cannot reach (QLockFile, directory listings), counted so
    // that a test can tell how much of the layer it covers.
    virtual void Uncovered(const char *what) { (void)what; }
    // True: fsync reports success without syncing, to keep long test loops fast.
    virtual bool SkipSync() const { return false; }
    // For a write that Before fails: how many of its first bytes still reach the file, as when
    // a filling disk or the end of the run cuts a write short. 0: none.
    virtual size_t BytesBeforeFailing(size_t size)
    {
        (void)size;
        return 0;
    }
};

// Installs `injector` (nullptr: none) and returns the one installed before. Test use only.
FaultInjector *SetFaultInjector(FaultInjector *injector);

// Tells the injector, if any, about a call the seam cannot reach.
void NoteUncovered(const char *what);

} // namespace korvalen::fileops
