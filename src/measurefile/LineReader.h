// The one reader of measurement files: reads large blocks, splits lines with memchr, and hands
// out each line's bytes without its line end (CR LF or LF). It never maps the file, so a file
// that shrinks or vanishes under it ends the reading instead of the process. It reads regular
// files only: a FIFO, a device or an endless stream would hold the caller for as long as it
// delivers. The report window, the record search and the CSV export all read through it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace korvalen::measure {

// Bytes read from a file, shared by whoever keeps lines that lie in them.
using ReadBlock = std::shared_ptr<char[]>;

class LineReader
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;
    // A longer line is cut here; the rest of it, up to its line end, is skipped.
    static constexpr qsizetype MaxLineLength = 1 << 20;
    // At most about this much of an overlong line's rest is skipped in one call to Next: a line
    // may have no end for gigabytes (a sparse file, a file that grows without one).
    static constexpr qsizetype MaxSkipPerCall = BlockSize;
    // Kept blocks are this large (the unfinished line of the one before, then what was read),
    // except near the end of the file, where a block holds only what is left.
    static constexpr qsizetype KeptBlockSize = 2 << 20;

    enum class Blocks {
        Reuse, // one buffer for the whole reading: a line is valid until the next call
        Keep,  // a new block for every read: a line stays valid while its block is held
    };

    explicit LineReader(const QString &path, Blocks blocks = Blocks::Reuse);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // False with Error() set when the file cannot be opened for reading, or is not a regular
    // file (NotRegularFile() then); the opening itself never waits (a FIFO without a writer).
    // `from` is the byte the reading begins at (the start of a line): a reader that follows a
    // growing file takes only what was added since it last read.
    bool Open(qint64 from = 0);
    // The next line, valid until the following call; false at the end of the file, after a
    // read error (Error() then tells which), or with Paused() when it skipped MaxSkipPerCall
    // bytes of an overlong line without finding the line's end: call again after serving
    // whatever waits.
    bool Next(QByteArrayView &line);
    bool Paused() const { return paused_; }
    bool NotRegularFile() const { return notRegular_; }

    // The file's size when it was opened, and the position after the bytes taken from it so
    // far (`from` included).
    qint64 Size() const { return size_; }
    qint64 BytesRead() const { return consumed_; }
    // The block the last line handed out lies in (with Blocks::Keep, every line lies whole in
    // one block).
    const ReadBlock &CurrentBlock() const { return buffer_; }
    // The system's text of the last failure; empty when there was none.
    const QString &Error() const { return error_; }

private:
    bool Fill();

    QString path_;
    int fd_ = -1;
    qint64 position_ = 0; // of the file, after the bytes read into the buffer
    Blocks blocks_;
    ReadBlock buffer_;
    qsizetype capacity_ = 0;
    qsizetype begin_ = 0; // first byte of the buffer not handed out yet
    qsizetype end_ = 0;   // end of the bytes read into the buffer
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    bool eof_ = false;
    bool skipping_ = false; // inside the rest of an overlong line
    bool paused_ = false;
    bool notRegular_ = false;
    QString error_;
};

} // namespace korvalen::measure
