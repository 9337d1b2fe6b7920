/*
 * Keeps entries in a locked append-only file until their delivery is confirmed. An append frames
 * the payload with a header and checksum, writes it at size_ and syncs it, and only then moves
 * size_ on; the sending side parses from sent_ up to size_, and MarkSent writes the confirmed
 * position to a side file as it moves sent_. The mutex covers size_, generation_ and the broken
 * state, while sent_ is advanced by the sending side. Adopting a leftover file rebuilds this state
 * by scanning its entries and comparing the stored mark with the file's generation.
 */
#include "store/Outbox.h"

#include "common/DurableFile.h"
#include "common/FileOps.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvalen::store {

namespace {

constexpr char Mark0 = 'K';
constexpr char Mark1 = 'S';
constexpr char FormatByte = 1;
// Differs from both OutboxEntry kinds, so that ReadPending can drop generation entries and never
// hand one to its caller.
constexpr char GenerationKind = 'G';
// Bytes 0-1 hold the mark, 2 the kind, 3 the format, 4-7 the payload's length and 8-11 its
// checksum.
constexpr qsizetype HeaderSize = 12;
// No entry the recording makes comes near this; a larger length is damage.
constexpr quint32 MaxPayload = 64u << 20;

// Create builds names from these two and Leftovers searches by them, so they must change together.
const QString Prefix = QStringLiteral("store-");
const QString Suffix = QStringLiteral(".outbox");

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 is stored as 04 03 02
// 01.
void PutU32(char *at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

quint32 GetU32(const char *at)
{
    quint32 v = 0;
    // Without the unsigned cast a byte of 0x80 or more could be sign-extended and set all the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        v |= quint32(static_cast<unsigned char>(at[i])) << (8 * i);
    return v;
}

// The checksum covers the payload alone. An 8-byte generation payload gives an entry of 12 + 8 =
// 20 bytes.
QByteArray Frame(char kind, const QByteArray &payload)
{
    QByteArray entry(HeaderSize, Qt::Uninitialized);
    entry[0] = Mark0;
    entry[1] = Mark1;
    entry[2] = kind;
    entry[3] = FormatByte;
    PutU32(entry.data() + 4, static_cast<quint32>(payload.size()));
    PutU32(entry.data() + 8, Crc32(payload.constData(), payload.size()));
    return entry + payload;
}

std::unique_ptr<QLockFile> LockOf(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(Outbox::LockPathOf(path));
    // A recording runs for days: only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    fileops::NoteUncovered("QLockFile::tryLock");
    // Does not wait: null means that another owner holds the lock or that it could not be taken at
    // all.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// Carries on after a short write until everything is out. It takes an explicit position, so
// appends do not depend on the file offset that ReadEntry moves.
bool PWriteAll(int fd, const char *data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = fileops::PWrite(fd, data, static_cast<size_t>(size), at);
        if (n < 0)
            return false;
        if (n == 0) {
            // A write of zero bytes sets no errno, yet the callers build their message from it.
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

// The generation and position a mark file names; zeros when it is missing or unreadable.
void ReadMark(const QString &path, quint64 &generation, qint64 &position)
{
    generation = 0;
    position = 0;
    const int fd = fileops::Open(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return;
    QByteArray bytes;
    const bool read = fileops::ReadAll(fd, bytes);
    fileops::Close(fd);
    const QList<QByteArray> parts = bytes.trimmed().split(' ');
    if (!read || parts.size() != 2)
        return;
    // The generation is hexadecimal and the position decimal, as MarkSent writes them: "1f 160"
    // gives 31 and 160. Both outputs stay zero unless both numbers parse.
    bool okG = false, okP = false;
    const quint64 g = parts[0].toULongLong(&okG, 16);
    const qint64 p = parts[1].toLongLong(&okP);
    if (okG && okP && p >= 0) {
        generation = g;
        position = p;
    }
}

} // namespace

// Works a byte at a time through a table that is built on the first call. Empty input gives 0,
// because the starting value and the final inversion cancel out.
quint32 Crc32(const char *data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QString Outbox::SentPathOf(const QString &path)
{
    return path + QStringLiteral(".sent");
}

QString Outbox::LockPathOf(const QString &path)
{
    return path + QStringLiteral(".lock");
}

Outbox::Outbox(QString path, std::unique_ptr<QLockFile> lock, int fd, qint64 maxBytes)
    : path_(std::move(path))
    , lock_(std::move(lock))
    , fd_(fd)
    , maxBytes_(maxBytes)
{
}

// Tries up to 32 random names. A name whose lock or file is already taken costs one attempt; any
// other failure to create the file ends the search with an error.
std::unique_ptr<Outbox> Outbox::Create(const QString &folder, QString &error, qint64 maxBytes)
{
    try {
        MakeFolder(folder, 0700);
    } catch (const FileError &e) {
        error = e.Text();
        return nullptr;
    }
    // The lock first: a run that starts meanwhile must not take the new file for a dead run's.
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QString path = QDir(folder).filePath(Prefix + RandomLetters(6) + Suffix);
        std::unique_ptr<QLockFile> lock = LockOf(path);
        if (!lock)
            continue;
        const int fd = fileops::Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Saved at once, since unlocking may change errno.
            const int cause = errno;
            lock->unlock();
            if (cause == EEXIST)
                continue;
            error = fileops::FailureText("create", path, cause);
            return nullptr;
        }
        std::unique_ptr<Outbox> outbox(new Outbox(path, std::move(lock), fd, maxBytes));
        // Declared after outbox, so that on a failed return the mutex is released before the
        // destructor locks it.
        std::lock_guard guard(outbox->mutex_);
        if (!outbox->StartGeneration(error))
            return nullptr;
        // The generation entry needs no confirmation. With sent_ equal to size_, reading starts
        // behind it and an outbox that was never used is removed on destruction.
        outbox->sent_ = outbox->size_;
        return outbox;
    }
    error = QStringLiteral("Cannot create an outbox in %1: every name tried was taken")
                .arg(QDir::toNativeSeparators(folder));
    return nullptr;
}

// Takes the lock before opening the file. A null result with an untouched error means there is
// nothing to adopt: the lock was not obtained, or the file had gone by then.
std::unique_ptr<Outbox> Outbox::Adopt(const QString &path, QString &error, qint64 maxBytes)
{
    std::unique_ptr<QLockFile> lock = LockOf(path);
    if (!lock)
        return nullptr;
    const int fd = fileops::Open(path, O_RDWR | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            error = fileops::FailureText("open", path, errno);
        return nullptr;
    }
    std::unique_ptr<Outbox> outbox(new Outbox(path, std::move(lock), fd, maxBytes));
    if (!outbox->Load(error))
        return nullptr;
    return outbox;
}

// The list includes outboxes of runs that are still alive; the lock in Adopt sorts those out. The
// pattern ends in the suffix, so the .sent and .lock files do not match.
QStringList Outbox::Leftovers(const QString &folder)
{
    fileops::NoteUncovered("QDir::entryList");
    const QDir dir(folder);
    QStringList paths;
    // Time sorts the newest first, hence Reversed.
    for (const QString &name : dir.entryList({Prefix + QLatin1Char('*') + Suffix}, QDir::Files,
                                             QDir::Time | QDir::Reversed))
        paths.append(dir.filePath(name));
    return paths;
}

Outbox::~Outbox()
{
    bool drained;
    {
        std::lock_guard guard(mutex_);
        // A broken outbox is kept even when all of it was sent.
        drained = !broken_ && sent_ >= size_;
    }
    if (fd_ >= 0)
        fileops::Close(fd_);
    // The files are removed while the lock is still held, so that no other run can adopt them
    // halfway through.
    if (drained) {
        TryRemove(path_);
        TryRemove(SentPathOf(path_));
    }
    if (lock_) {
        fileops::NoteUncovered("QLockFile::unlock");
        lock_->unlock();
    }
}

// Empties the file and writes a fresh generation entry. The caller holds mutex_ and must set sent_
// itself afterwards. A crash after the truncation leaves no whole entry, which Load accepts as an
// empty outbox.
bool Outbox::StartGeneration(QString &error)
{
    // The low bit keeps the generation from being zero, the value ReadMark gives for a missing
    // mark, so a missing mark never matches.
    const quint64 generation = QRandomGenerator::system()->generate64() | 1;
    QByteArray payload(8, Qt::Uninitialized);
    PutU32(payload.data(), static_cast<quint32>(generation));
    PutU32(payload.data() + 4, static_cast<quint32>(generation >> 32));
    const QByteArray entry = Frame(GenerationKind, payload);
    if (fileops::Ftruncate(fd_, 0) != 0 || !PWriteAll(fd_, entry.constData(), entry.size(), 0) ||
        fileops::Fsync(fd_) != 0) {
        error = fileops::FailureText("write", path_, errno);
        broken_ = true;
        brokenReason_ = error;
        return false;
    }
    generation_ = generation;
    size_ = entry.size();
    return true;
}

// Moves the descriptor's shared offset, so it must run on one thread at a time; appends do not use
// that offset. On success entry.End is where the next entry starts. After a false return the
// outputs may be partly filled.
bool Outbox::ReadEntry(qint64 at, qint64 limit, OutboxEntry &entry, char &kind, QByteArray &payload)
{
    if (at + HeaderSize > limit)
        return false;
    char header[HeaderSize];
    if (::lseek(fd_, at, SEEK_SET) != at)
        return false;
    qint64 got = 0;
    while (got < HeaderSize) {
        const ssize_t n = fileops::Read(fd_, header + got, static_cast<size_t>(HeaderSize - got));
        if (n <= 0)
            return false;
        got += n;
    }
    // The length is checked against MaxPayload and the limit before the payload is resized, so a
    // damaged header cannot cause a huge allocation.
    const quint32 length = GetU32(header + 4);
    if (header[0] != Mark0 || header[1] != Mark1 || header[3] != FormatByte ||
        length > MaxPayload || at + HeaderSize + length > limit)
        return false;
    payload.resize(length);
    got = 0;
    while (got < length) {
        const ssize_t n =
            fileops::Read(fd_, payload.data() + got, static_cast<size_t>(length - got));
        if (n <= 0)
            return false;
        got += n;
    }
    if (Crc32(payload.constData(), payload.size()) != GetU32(header + 8))
        return false;
    kind = header[2];
    // Callers reuse one entry for the whole scan; without the reset a record would carry the host,
    // user and path of an earlier recording.
    entry = OutboxEntry();
    entry.End = at + HeaderSize + length;
    if (kind == GenerationKind)
        return payload.size() == 8;
    // Both remaining kinds begin with the 16-byte id of their recording.
    if (payload.size() < 16)
        return false;
    entry.Recording = QUuid::fromRfc4122(QByteArrayView(payload).first(16));
    if (kind == char(OutboxEntry::Kind::Record)) {
        entry.What = OutboxEntry::Kind::Record;
        entry.Bytes = payload.sliced(16);
        return true;
    }
    if (kind != char(OutboxEntry::Kind::Recording))
        return false;
    entry.What = OutboxEntry::Kind::Recording;
    QDataStream in(payload.sliced(16));
    // The version and the order of the fields must match AppendRecording, or entries already on
    // disk no longer decode.
    in.setVersion(QDataStream::Qt_6_0);
    in >> entry.Host >> entry.User >> entry.FilePath >> entry.Bytes;
    return in.status() == QDataStream::Ok;
}

// Rebuilds size_, sent_ and waiting_ in one pass. Suppose the generation entry ends at 20, a
// recording at 60 and two records at 160 and 260: a mark at 160 is found with one record counted,
// so sent_ is 160, size_ is 260 and waiting_ is 2 - 1 = 1.
bool Outbox::Load(QString &error)
{
    struct stat info;
    if (fileops::Fstat(fd_, info) != 0) {
        error = fileops::FailureText("read", path_, errno);
        return false;
    }
    const qint64 fileSize = info.st_size;
    quint64 markGeneration = 0;
    qint64 markPosition = 0;
    ReadMark(SentPathOf(path_), markGeneration, markPosition);

    OutboxEntry entry;
    char kind = 0;
    QByteArray payload;
    std::lock_guard guard(mutex_);
    if (!ReadEntry(0, fileSize, entry, kind, payload) || kind != GenerationKind) {
        // Nothing whole in it: a crash while the file was being made or emptied.
        size_ = sent_ = 0;
        waiting_ = 0;
        return true;
    }
    generation_ =
        quint64(GetU32(payload.constData())) | (quint64(GetU32(payload.constData() + 4)) << 32);
    const qint64 first = entry.End;
    qint64 at = first;
    qint64 records = 0;
    qint64 recordsBeforeMark = 0;
    // The loop compares only the ends of later entries, so a mark right behind the generation
    // entry has to be recognised here.
    bool markFound = markGeneration == generation_ && markPosition == first;
    while (ReadEntry(at, fileSize, entry, kind, payload)) {
        if (kind == char(OutboxEntry::Kind::Record))
            ++records;
        at = entry.End;
        if (markGeneration == generation_ && at == markPosition) {
            markFound = true;
            recordsBeforeMark = records;
        }
    }
    // What follows the last whole entry is torn: the next append would go after it.
    size_ = at;
    // A mark of another generation, or one that falls inside an entry, confirms nothing.
    sent_ = markFound ? markPosition : first;
    waiting_ = records - (markFound ? recordsBeforeMark : 0);
    if (fileSize > size_ && fileops::Ftruncate(fd_, size_) != 0) {
        broken_ = true;
        brokenReason_ = fileops::FailureText("write", path_, errno);
    }
    return true;
}

// Writing and syncing happen under the mutex and size_ moves last, so the sending side never sees
// an entry that is not on the disk yet.
bool Outbox::Append(OutboxEntry::Kind kind, const QByteArray &payload, QString &error)
{
    const QByteArray entry = Frame(static_cast<char>(kind), payload);
    std::lock_guard guard(mutex_);
    if (broken_) {
        error = brokenReason_;
        return false;
    }
    // The limit applies to the whole file, header bytes included.
    if (size_ + entry.size() > maxBytes_) {
        error = QStringLiteral("%1 holds %2 MiB of records the server has not confirmed, its "
                               "limit")
                    .arg(QDir::toNativeSeparators(path_))
                    .arg(maxBytes_ >> 20);
        return false;
    }
    if (PWriteAll(fd_, entry.constData(), entry.size(), size_) && fileops::Fsync(fd_) == 0) {
        size_ += entry.size();
        if (kind == OutboxEntry::Kind::Record)
            ++waiting_;
        return true;
    }
    // Built before the truncation below, which may overwrite errno.
    error = fileops::FailureText("write", path_, errno);
    // Half an entry at the end would hide every entry after it.
    if (fileops::Ftruncate(fd_, size_) != 0) {
        broken_ = true;
        brokenReason_ = error;
    }
    return false;
}

bool Outbox::AppendRecording(const QUuid &id, const QString &host, const QString &user,
                             const QString &filePath, const QByteArray &head, QString &error)
{
    QByteArray payload = id.toRfc4122();
    // Append mode keeps the 16 id bytes already in the payload; the stream writes after them.
    QDataStream out(&payload, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_0);
    out << host << user << filePath << head;
    return Append(OutboxEntry::Kind::Recording, payload, error);
}

bool Outbox::AppendRecord(const QUuid &id, const QByteArray &block, QString &error)
{
    // The block needs no length of its own: it is whatever follows the id in the payload.
    return Append(OutboxEntry::Kind::Record, id.toRfc4122() + block, error);
}

// Adds to entries without clearing it, so pass it empty: the damage check below relies on that.
// Recording entries do not count towards maxRecords, which must be at least 1.
bool Outbox::ReadPending(int maxRecords, std::vector<OutboxEntry> &entries, QString &error)
{
    qint64 limit;
    {
        std::lock_guard guard(mutex_);
        // A snapshot is enough: entries appended later lie beyond it and wait for the next call.
        limit = size_;
    }
    (void)error;
    qint64 at = sent_;
    int records = 0;
    OutboxEntry entry;
    char kind = 0;
    QByteArray payload;
    while (records < maxRecords && ReadEntry(at, limit, entry, kind, payload)) {
        at = entry.End;
        if (kind == GenerationKind)
            continue;
        if (entry.What == OutboxEntry::Kind::Record)
            ++records;
        entries.push_back(std::move(entry));
    }
    // Damage behind some good entries is not reported yet. Those are returned first, and the error
    // comes once the mark has reached the damaged place.
    if (entries.empty() && at < limit) {
        error =
            QStringLiteral("%1 is damaged at byte %2").arg(QDir::toNativeSeparators(path_)).arg(at);
        return false;
    }
    return true;
}

// records must count only the Record entries up to end, not the recordings, or Waiting() drifts
// from the truth.
bool Outbox::MarkSent(qint64 end, qint64 records, QString &error)
{
    // Only this side changes the generation: it is read here without holding up an append.
    quint64 generation;
    {
        std::lock_guard guard(mutex_);
        generation = generation_;
    }
    bool ok = true;
    try {
        WriteAtomically(SentPathOf(path_),
                        QByteArray::number(generation, 16) + ' ' + QByteArray::number(end) + '\n',
                        0600);
    } catch (const FileError &e) {
        // The server has them all the same: only a crash before the next mark resends them.
        error = e.Text();
        ok = false;
    }
    std::lock_guard guard(mutex_);
    sent_ = end;
    waiting_ -= records;
    // The mutex is held from this test through the restart, so no append can slip in and be
    // truncated. A fully confirmed file of 300000 bytes exceeds the 262144 of CompactBytes and
    // shrinks to its 20-byte generation entry.
    if (sent_ >= size_ && size_ >= CompactBytes && !broken_) {
        // A failure here is not lost: StartGeneration records it in brokenReason_, and the next
        // append reports it.
        QString ignored;
        if (StartGeneration(ignored))
            sent_ = size_;
    }
    return ok;
}

} // namespace korvalen::store
