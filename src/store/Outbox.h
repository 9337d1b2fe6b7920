// The records the lab's server has not confirmed yet, in an append-only file beside the
// temporary record file: "store-XXXXXX.outbox", locked for its run ("<name>.lock") and with
// the mark of what the server has confirmed ("<name>.sent"). The recording appends and syncs
// each record there (a small write on the timer's path, like the temporary record file); the
// worker reads what follows the mark, sends it and moves the mark on. A crash at any point may
// send a record again, never lose one: the server ignores a record it has.
//
// Each entry is a 12-byte header (the mark "KS", its kind, a format byte, the payload's length
// and its CRC-32) and the payload, so that an entry torn by a crash is recognised and left
// out. The file's first entry names its generation: once everything in it is confirmed the
// file is emptied and starts a new generation, and a mark of an older one counts as nothing
// confirmed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QLockFile;

namespace korvalen::store {

struct OutboxEntry
{
    enum class Kind : char { Recording = 'H', Record = 'B' };
    Kind What = Kind::Record;
    QUuid Recording;
    QByteArray Bytes;             // the head (Recording) or the record block (Record)
    QString Host, User, FilePath; // Recording only
    qint64 End = 0;               // the file position after the entry
};

class Outbox
{
public:
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;
    // A file that holds only confirmed entries is emptied once it is this large.
    static constexpr qint64 CompactBytes = 256 << 10;

    // A new outbox in `folder` (made owner-only when missing), locked for this run. Null with
    // `error` when the folder cannot hold it.
    static std::unique_ptr<Outbox> Create(const QString &folder, QString &error,
                                          qint64 maxBytes = DefaultMaxBytes);
    // The outbox a run that has ended left behind; null when a live run holds it or it cannot
    // be read (`error` says why then).
    static std::unique_ptr<Outbox> Adopt(const QString &path, QString &error,
                                         qint64 maxBytes = DefaultMaxBytes);
    // The outboxes in `folder`, oldest first.
    static QStringList Leftovers(const QString &folder);

    // Releases the lock; when everything is confirmed, the files go too.
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    // The appending side (one thread). False with `error` when the entry is not on the disk;
    // after a failure that left the file damaged, or once the file holds `maxBytes`, every
    // further append fails too.
    bool AppendRecording(const QUuid &id, const QString &host, const QString &user,
                         const QString &filePath, const QByteArray &head, QString &error);
    bool AppendRecord(const QUuid &id, const QByteArray &block, QString &error);

    // The sending side (one thread). Up to `maxRecords` record entries after the mark, and the
    // recording entries among them; false with `error` when the file cannot be read.
    bool ReadPending(int maxRecords, std::vector<OutboxEntry> &entries, QString &error);
    // The server has the entries up to `end` (an entry's End), `records` of them records.
    bool MarkSent(qint64 end, qint64 records, QString &error);

    // Records not confirmed yet.
    qint64 Waiting() const { return waiting_.load(); }
    const QString &Path() const { return path_; }

    // The mark's and the lock's files beside an outbox.
    static QString SentPathOf(const QString &path);
    static QString LockPathOf(const QString &path);

private:
    Outbox(QString path, std::unique_ptr<QLockFile> lock, int fd, qint64 maxBytes);
    bool Load(QString &error);
    bool StartGeneration(QString &error);
    bool Append(OutboxEntry::Kind kind, const QByteArray &payload, QString &error);
    // The entry at `at`, up to `limit`; false at the end or at a torn or damaged entry.
    bool ReadEntry(qint64 at, qint64 limit, OutboxEntry &entry, char &kind, QByteArray &payload);
    void Compact();

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    int fd_ = -1;
    qint64 maxBytes_;

    std::mutex mutex_; // the file's end and generation, shared by the two sides
    qint64 size_ = 0;  // the end of the last whole entry
    quint64 generation_ = 0;
    bool broken_ = false;
    QString brokenReason_;

    qint64 sent_ = 0; // the sending side's mark
    std::atomic<qint64> waiting_ = 0;
};

// CRC-32 (the polynomial of zlib and PNG).
quint32 Crc32(const char *data, qsizetype size);

} // namespace korvalen::store
