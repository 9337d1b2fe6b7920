#include "common/DurableFile.h"

#include "common/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen {

using namespace fileops;

FileError::FileError(const char *what, const QString &path, int error)
    : RunError(FailureText(what, path, error))
    , reason_(fileops::Reason(error))
{
}

FileError::FileError(const char *what, const QString &path, const QString &reason)
    : RunError(QStringLiteral("Cannot %1 %2: %3")
                   .arg(QLatin1String(what), QDir::toNativeSeparators(path), reason))
    , reason_(reason)
{
}

DurableFile::DurableFile(const QString &path, Mode mode)
    : path_(path)
{
    const int base = O_WRONLY | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    fd_ = Open(path, base);
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = Open(path, base | O_CREAT);
        created_ = fd_ >= 0;
    }
    if (fd_ < 0)
        throw FileError("open", path, errno);
    struct stat st;
    if (Fstat(fd_, st) == 0)
        sizeBefore_ = st.st_size;
}

DurableFile::~DurableFile()
{
    if (fd_ >= 0)
        RollBack();
}

void DurableFile::Write(const QByteArray &bytes)
{
    if (!WriteAll(fd_, bytes.constData(), bytes.size()))
        Fail("write", errno);
}

void DurableFile::Commit()
{
    // Delayed allocation can report a full disk only here.
    if (Fsync(fd_) != 0)
        Fail("write", errno);
    // After a successful fsync the bytes are on the disk; a failing close cannot take them back.
    Close(fd_);
    fd_ = -1;
    if (created_)
        SyncFolderOf(path_);
}

void DurableFile::Fail(const char *what, int error)
{
    RollBack();
    throw FileError(what, path_, error);
}

void DurableFile::RollBack()
{
    if (fd_ < 0)
        return;
    // Cutting back needs no new blocks, so it works on a full disk too.
    if (Ftruncate(fd_, sizeBefore_) == 0)
        Fsync(fd_);
    Close(fd_);
    fd_ = -1;
}

bool OthersMayChange(const QString &folder)
{
    struct stat st;
    if (Stat(folder, st) != 0 || !S_ISDIR(st.st_mode))
        return true;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return true;
    return st.st_uid != ::geteuid() && st.st_uid != 0;
}

namespace {

// A rename over `path` would replace what is there: refused unless that is a regular file, a
// link to one, or nothing at all.
void RefuseOddTarget(const QString &path)
{
    struct stat st;
    if (Lstat(path, st) != 0 || S_ISREG(st.st_mode))
        return;
    // The rename would replace the link, not what it names; but whoever names /dev/stdout or a
    // link to a FIFO means that stream, not a new file in the link's place.
    if (S_ISLNK(st.st_mode) && (Stat(path, st) != 0 || S_ISREG(st.st_mode)))
        return;
    throw FileError("write", path, NotRegularFileReason(st.st_mode));
}

} // namespace

QString NotRegularFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

void WriteAtomically(const QString &path, const QByteArray &bytes, mode_t mode)
{
    RefuseOddTarget(path);
    struct stat old;
    if (mode == 0 && Lstat(path, old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    QString sibling;
    int fd;
    if (OthersMayChange(QFileInfo(path).absolutePath())) {
        // A name beside `path` that nobody else can have made.
        fd = CreateExclusive(path + QLatin1Char('.'), QString(), 0666, 32, sibling);
    } else {
        sibling = path + QStringLiteral(".new");
        fd = Open(sibling, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    }
    if (fd < 0)
        throw FileError("write", path, errno);
    int error = 0;
    if (!WriteAll(fd, bytes.constData(), bytes.size()))
        error = errno;
    // The sibling was made with the umask's mode: a file it replaces keeps its own.
    if (!error && mode != 0 && Fchmod(fd, mode) != 0)
        error = errno;
    if (!error && Fsync(fd) != 0)
        error = errno;
    Close(fd);
    if (!error) {
        try {
            RefuseOddTarget(path); // again: the name may have changed while we wrote
        } catch (const FileError &) {
            Unlink(sibling);
            throw;
        }
    }
    if (!error && Rename(sibling, path) != 0)
        error = errno;
    if (error) {
        Unlink(sibling); // a write that failed half-way leaves nothing behind
        throw FileError("write", path, error);
    }
    SyncFolderOf(path);
}

AtomicFileWriter::AtomicFileWriter(const QString &path, mode_t mode)
    : path_(path)
    , mode_(mode)
{
    RefuseOddTarget(path);
    struct stat old;
    if (mode_ == 0 && Lstat(path, old) == 0 && S_ISREG(old.st_mode))
        mode_ = old.st_mode & 07777;
    if (!OthersMayChange(QFileInfo(path).absolutePath())) {
        // In a folder only we change, the sibling has the one name a later write can find and
        // take away: an earlier write that was killed leaves no heap of them behind.
        sibling_ = path + QStringLiteral(".new");
        constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        fd_ = Open(sibling_, flags, 0666);
        struct stat st;
        if (fd_ < 0 && errno == EEXIST && Lstat(sibling_, st) == 0 && S_ISREG(st.st_mode) &&
            Unlink(sibling_) == 0)
            fd_ = Open(sibling_, flags, 0666);
    }
    if (fd_ < 0) // a folder others may change, or a sibling name we could not take
        fd_ = CreateExclusive(path + QLatin1Char('.'), QString(), 0666, 32, sibling_);
    if (fd_ < 0)
        throw FileError("write", path, errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::Write(QByteArrayView bytes)
{
    if (fd_ < 0 || !WriteAll(fd_, bytes.data(), bytes.size()))
        Fail(fd_ < 0 ? EBADF : errno);
}

void AtomicFileWriter::Commit()
{
    if (fd_ < 0)
        Fail(EBADF);
    // The sibling was made with the umask's mode: a file it replaces keeps its own.
    if (mode_ != 0 && Fchmod(fd_, mode_) != 0)
        Fail(errno);
    if (Fsync(fd_) != 0)
        Fail(errno);
    Close(fd_);
    fd_ = -1;
    try {
        RefuseOddTarget(path_); // again: the name may have changed while we wrote
    } catch (const FileError &) {
        Discard();
        throw;
    }
    if (Rename(sibling_, path_) != 0)
        Fail(errno);
    sibling_.clear();
    SyncFolderOf(path_);
}

void AtomicFileWriter::Fail(int error)
{
    Discard();
    throw FileError("write", path_, error);
}

void AtomicFileWriter::Discard()
{
    if (fd_ >= 0) {
        Close(fd_);
        fd_ = -1;
    }
    if (!sibling_.isEmpty()) {
        Unlink(sibling_);
        sibling_.clear();
    }
}

void SyncFolderOf(const QString &path)
{
    const int fd = Open(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    Fsync(fd);
    Close(fd);
}

namespace {

// What AppendFileLines writes for a source, a piece at a time. Lines the writers made end in
// CR LF already; a bare LF gets its CR and an unfinished last line its CR LF, so the next block
// starts on a line of its own.
class CrLfLines
{
public:
    CrLfLines(int fd, const QString &path)
        : fd_(fd)
        , path_(path)
        , chunk_(ChunkSize, Qt::Uninitialized)
    {
    }

    // The next piece; empty once the source is through. Throws FileError.
    const QByteArray &Next()
    {
        piece_.clear();
        if (done_)
            return piece_;
        const ssize_t n = Read(fd_, chunk_.data(), ChunkSize);
        if (n < 0)
            throw FileError("read", path_, errno);
        if (n == 0) {
            done_ = true;
            if (previous_ != '\n')
                piece_ = QByteArrayLiteral("\r\n");
            return piece_;
        }
        piece_.reserve(n + n / 8);
        const char *from = chunk_.constData();
        const char *const end = from + n;
        while (from < end) {
            const char *lf = static_cast<const char *>(std::memchr(from, '\n', end - from));
            if (!lf) {
                piece_.append(from, end - from);
                break;
            }
            const char before = lf > from ? lf[-1] : previous_;
            piece_.append(from, lf - from);
            if (before != '\r')
                piece_.append('\r');
            piece_.append('\n');
            from = lf + 1;
        }
        previous_ = end[-1];
        return piece_;
    }

    static constexpr qint64 ChunkSize = 1 << 16;

private:
    int fd_;
    QString path_;
    QByteArray chunk_;
    QByteArray piece_;
    char previous_ = '\n';
    bool done_ = false;
};

int OpenForReading(const QString &path)
{
    const int fd = Open(path, O_RDONLY);
    if (fd < 0)
        throw FileError("open", path, errno);
    return fd;
}

} // namespace

void DurableFile::CutBack(qint64 length)
{
    if (length >= sizeBefore_)
        return;
    if (Ftruncate(fd_, length) != 0)
        Fail("write", errno);
    sizeBefore_ = length;
}

void AppendFileLines(const QString &source, const QString &target, const AppendJournal &journal)
{
    const int in = OpenForReading(source);
    const auto closeIn = qScopeGuard([in] { Close(in); });
    DurableFile out(target, DurableFile::Mode::Append);
    if (journal.CutTo >= 0)
        out.CutBack(journal.CutTo);
    if (journal.Started)
        journal.Started(out.SizeBefore());
    CrLfLines lines(in, source);
    for (const QByteArray *piece = &lines.Next(); !piece->isEmpty(); piece = &lines.Next())
        out.Write(*piece);
    out.Commit();
}

bool HoldsStartOfLines(const QString &target, qint64 offset, const QString &source)
{
    const qint64 size = FileSize(target);
    if (size < offset)
        return false; // also when it is missing
    const int in = OpenForReading(source);
    const auto closeIn = qScopeGuard([in] { Close(in); });
    const int held = OpenForReading(target);
    const auto closeHeld = qScopeGuard([held] { Close(held); });

    CrLfLines lines(in, source);
    QByteArray expected;
    qsizetype at = 0; // in `expected`
    bool ours = true; // false from the first byte that differs: only NULs may follow then
    QByteArray buffer(CrLfLines::ChunkSize, Qt::Uninitialized);
    for (qint64 position = offset; position < size;) {
        const ssize_t n = PRead(held, buffer.data(), buffer.size(), position);
        if (n < 0)
            throw FileError("read", target, errno);
        if (n == 0)
            break; // cut shorter meanwhile: what is there was compared
        position += n;
        for (qsizetype i = 0; i < n;) {
            if (ours && at == expected.size()) {
                expected = lines.Next();
                at = 0;
                ours = !expected.isEmpty(); // longer than the whole append
            }
            if (!ours) {
                if (std::any_of(buffer.cbegin() + i, buffer.cbegin() + n,
                                [](char c) { return c != '\0'; }))
                    return false;
                break;
            }
            const qsizetype run = std::min<qsizetype>(n - i, expected.size() - at);
            const auto differs = std::mismatch(buffer.cbegin() + i, buffer.cbegin() + i + run,
                                               expected.cbegin() + at);
            const qsizetype same = differs.first - (buffer.cbegin() + i);
            i += same;
            at += same;
            if (same < run)
                ours = false;
        }
    }
    return true;
}

void MakeFolder(const QString &folder, mode_t mode)
{
    if (QFileInfo(folder).isDir())
        return;
    QStringList missing{folder};
    for (QString up = QFileInfo(folder).absolutePath(); !QFileInfo(up).isDir();
         up = QFileInfo(up).absolutePath()) {
        missing.prepend(up);
        if (QFileInfo(up).isRoot())
            break;
    }
    for (const QString &made : missing) {
        if (Mkdir(made, made == folder ? mode : 0777) != 0 && errno != EEXIST)
            throw FileError("create the folder", made, errno);
    }
}

QString RandomLetters(int count)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString letters(count, QLatin1Char('x'));
    for (QChar &c : letters)
        c = QLatin1Char(Letters[QRandomGenerator::global()->bounded(62)]);
    return letters;
}

int CreateExclusive(const QString &stem, const QString &suffix, mode_t mode, int attempts,
                    QString &made)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        made = stem + RandomLetters(6) + suffix;
        const int fd = Open(made, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void RemoveFile(const QString &path)
{
    if (Unlink(path) != 0 && errno != ENOENT)
        throw FileError("remove", path, errno);
}

bool TryRemove(const QString &path)
{
    return Unlink(path) == 0 || errno == ENOENT;
}

qint64 FileSize(const QString &path)
{
    struct stat st;
    return Stat(path, st) == 0 ? static_cast<qint64>(st.st_size) : -1;
}

} // namespace korvalen
