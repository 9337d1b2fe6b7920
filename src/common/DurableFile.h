// Writes that either reach the disk whole or leave the file as it was: a recording runs for days
// unattended, and a full disk or a vanished folder must neither go unnoticed nor leave half a
// record behind. Every call to the system goes through the file seam (common/FileOps.h).
#pragma once

#include "common/RunError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace korvalen {

// A failed call of the layer: the text is "Cannot <what> <path>: <reason>" (fileops::FailureText),
// and the system's reason is kept on its own for a caller that tells it in words of its own.
class FileError : public RunError
{
public:
    FileError(const char *what, const QString &path, int error);
    // A refusal of the layer's own, not the system's: `reason` in words ("it is a device, not a
    // regular file").
    FileError(const char *what, const QString &path, const QString &reason);
    const QString &Reason() const { return reason_; }

private:
    QString reason_;
};

// One write session on a file. Every failure throws FileError with the path and the system's
// reason ("Cannot open <path>: <reason>", "Cannot write <path>: <reason>"); a session that is
// not committed (a failed write, an exception on the way) cuts the file back to the size it had
// when the session began.
class DurableFile
{
public:
    enum class Mode {
        Append,  // keep the contents, add at the end; create the file when missing
        Replace, // create the file or empty it
    };

    DurableFile(const QString &path, Mode mode);
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    void Write(const QByteArray &bytes);
    // Flushes to the disk (and the folder entry of a file this session created) and closes.
    void Commit();
    // Cuts the file back to `length`, if it is shorter than the size the session began with;
    // from then on that is the size a rollback cuts back to.
    void CutBack(qint64 length);
    // What the file held when the session began (or was cut back to).
    qint64 SizeBefore() const { return sizeBefore_; }

private:
    [[noreturn]] void Fail(const char *what, int error);
    void RollBack();

    QString path_;
    int fd_ = -1;
    qint64 sizeBefore_ = 0;
    bool created_ = false;
};

// True for a folder whose entries someone else may change: one that its group or everybody may
// write (with or without the sticky bit), or one that belongs to another user than this one and
// root. A file name there may be a link planted by another user, so the layer never follows
// one there and touches regular files only. Also true when the folder cannot be examined.
bool OthersMayChange(const QString &folder);

// Writes a whole small file through a new sibling and a rename, so that a reader finds either
// the old contents or the new ones. The file gets `mode` when it is not 0, else the mode of the
// file it replaces, else 0666 less the umask. In a folder others may change the sibling gets a
// name of its own that no planted link can take. A name that holds something other than a
// regular file (a device, a FIFO, a folder, or a link to one of them) is refused: the rename
// would put a file in its place. Throws FileError, and the sibling is gone then.
void WriteAtomically(const QString &path, const QByteArray &bytes, mode_t mode = 0);

// WriteAtomically for output made piece by piece, so that it never has to sit in memory whole:
// the pieces go into a sibling created exclusively beside `path` (never through a link), and
// Commit syncs it and renames it over `path`. A writer destroyed without its Commit removes
// the sibling, so a failure or an abandoned write leaves nothing under the name, and an old
// file there stays as it was. Modes and refusals are those of WriteAtomically. Every call
// throws FileError ("Cannot write <path>: <reason>").
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &path, mode_t mode = 0);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    void Write(QByteArrayView bytes);
    void Commit();
    const QString &Path() const { return path_; }

private:
    [[noreturn]] void Fail(int error);
    void Discard();

    QString path_;
    QString sibling_;
    int fd_ = -1;
    mode_t mode_ = 0;
};

// The words of a refusal to read or replace something that is not a regular file: "it is a
// FIFO, not a regular file".
QString NotRegularFileReason(mode_t mode);

// Makes a creation, rename or removal inside the folder of `path` durable; errors are ignored
// (some file systems cannot sync a folder).
void SyncFolderOf(const QString &path);

// How an append that must happen exactly once goes about it; the journal itself lives in the
// note beside the source (TempRecordParts.h).
struct AppendJournal
{
    // >= 0: the target's bytes from here on are an earlier attempt at this same append, cut
    // away before it starts again.
    qint64 CutTo = -1;
    // Called once the target is open (and cut), with its length, before the first byte goes
    // in. When it throws, the target is left as it was.
    std::function<void(qint64 length)> Started;
};

// Appends the lines of `source` to `target` (creating it), each ending in CR LF, then flushes
// the target to the disk. Throws FileError; the target then holds nothing of `source` (and,
// after a cut, nothing of the earlier attempt either).
void AppendFileLines(const QString &source, const QString &target,
                     const AppendJournal &journal = {});

// Whether the bytes of `target` from `offset` to its end are the beginning of what
// AppendFileLines(source, target) writes: an append that the end of a run cut short, or one
// that ended before its source was removed. NUL bytes after that beginning count as part of it
// (a machine that loses its power can leave them at the end of a file that was growing). False
// when the target is missing or shorter than `offset`. Throws FileError when a file cannot be
// read.
bool HoldsStartOfLines(const QString &target, qint64 offset, const QString &source);

// Creates the folder, and the folders above it that are missing (those as mkdir -p makes them);
// the folder itself gets `mode` (less the umask). Throws FileError ("Cannot create the folder
// <path>: <reason>") naming the first one that could not be made.
void MakeFolder(const QString &folder, mode_t mode);

// `count` random letters and digits, for names nobody else can have guessed.
QString RandomLetters(int count);
// Creates a file "<stem><6 random letters><suffix>" that did not exist before: exclusively,
// never through a link, with `mode` less the umask, trying up to `attempts` names. Returns its
// descriptor, open for writing, with its name in `made`; -1 with errno when the folder does not
// let us (EEXIST when every name tried was taken).
int CreateExclusive(const QString &stem, const QString &suffix, mode_t mode, int attempts,
                    QString &made);

// Removes the file; a file that is not there counts as removed. Throws FileError
// ("Cannot remove <path>: <reason>").
void RemoveFile(const QString &path);
// Removes the file when it can; false when it is still there.
bool TryRemove(const QString &path);
// The size of the file, -1 when there is none.
qint64 FileSize(const QString &path);

} // namespace korvalen
