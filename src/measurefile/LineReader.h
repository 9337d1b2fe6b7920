// The one reader of measurement files: reads large blocks into one buffer, splits lines with
// memchr, and hands out each line's bytes without its line end (CR LF or LF), with the place
// the line begins in the file. It never maps the file, so a file that shrinks or vanishes
// under it ends the reading instead of the process; whoever keeps a line's place reads the
// line again through the same opened file, where a file cut short reads short. It reads
// regular files only: a FIFO, a device or an endless stream would hold the caller for as long
// as it delivers. The report window, the record search and the CSV export all read through it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvalen::measure {

// A file opened for reading, shared by the reader and whoever reads parts of it again later;
// closed when the last of them lets it go.
class OpenedFile
{
public:
    explicit OpenedFile(int fd)
        : fd_(fd)
    {
    }
    ~OpenedFile();
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    int Descriptor() const { return fd_; }
    // Reads up to `size` bytes from `offset` without moving the reader's position: fewer where
    // the file ends before them, -1 after a read error.
    qint64 ReadAt(char *into, qint64 size, qint64 offset) const;

private:
    int fd_;
};
using OpenedFileRef = std::shared_ptr<const OpenedFile>;

class LineReader
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;
    // A longer line is cut here; the rest of it, up to its line end, is skipped.
    static constexpr qsizetype MaxLineLength = 1 << 20;
    // At most about this much of an overlong line's rest is skipped in one call to Next: a line
    // may have no end for gigabytes (a sparse file, a file that grows without one).
    static constexpr qsizetype MaxSkipPerCall = BlockSize;

    explicit LineReader(const QString &path);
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
    // whatever waits. Inline: a load takes every line of the file through it.
    inline bool Next(QByteArrayView &line);
    bool Paused() const { return paused_; }
    bool NotRegularFile() const { return notRegular_; }

    // The file's size when it was opened, and the position after the bytes taken from it so
    // far (`from` included).
    qint64 Size() const { return size_; }
    qint64 BytesRead() const { return consumed_; }
    // Where the last line handed out begins in the file: its bytes lie there, as many as the
    // line has.
    qint64 LineStart() const { return lineStart_; }
    // The file being read, for reading lines again at their places; null before Open.
    const OpenedFileRef &File() const { return file_; }
    // The system's text of the last failure; empty when there was none.
    const QString &Error() const { return error_; }

private:
    // Next where the buffer holds no whole line, or inside an overlong one.
    bool NextSlow(QByteArrayView &line);
    bool Fill();
    void Hand(QByteArrayView &line, const char *start, qsizetype shown, qsizetype taken)
    {
        line = QByteArrayView(start, shown);
        lineStart_ = consumed_;
        begin_ += taken;
        consumed_ += taken;
    }

    QString path_;
    OpenedFileRef file_;
    int fd_ = -1;
    qint64 position_ = 0; // of the file, after the bytes read into the buffer
    std::unique_ptr<char[]> buffer_;
    qsizetype capacity_ = 0;
    qsizetype begin_ = 0; // first byte of the buffer not handed out yet
    qsizetype end_ = 0;   // end of the bytes read into the buffer
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    qint64 lineStart_ = 0;
    bool eof_ = false;
    bool skipping_ = false; // inside the rest of an overlong line
    bool paused_ = false;
    bool notRegular_ = false;
    QString error_;
};

bool LineReader::Next(QByteArrayView &line)
{
    // Most lines end within the block read.
    if (!skipping_ && begin_ < end_) {
        const char *start = buffer_.get() + begin_;
        if (const void *nl = std::memchr(start, '\n', static_cast<size_t>(end_ - begin_))) {
            paused_ = false;
            const qsizetype length = static_cast<const char *>(nl) - start;
            const qsizetype shown = length > 0 && start[length - 1] == '\r' ? length - 1 : length;
            // A long line whose end is already in the buffer is cut as well.
            Hand(line, start, std::min(shown, MaxLineLength), length + 1);
            return true;
        }
    }
    return NextSlow(line);
}

} // namespace korvalen::measure
