#include "measurefile/LineReader.h"

#include "common/DurableFile.h"
#include "common/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::measure {

OpenedFile::~OpenedFile()
{
    fileops::Close(fd_);
}

qint64 OpenedFile::ReadAt(char *into, qint64 size, qint64 offset) const
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = fileops::PRead(fd_, into + done, static_cast<size_t>(size - done),
                                           static_cast<off_t>(offset + done));
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

LineReader::LineReader(const QString &path)
    : path_(path)
{
}

bool LineReader::Open(qint64 from)
{
    // Without O_NONBLOCK a FIFO would hold the opening until a writer comes; a regular file
    // reads the same with it.
    const int fd = fileops::Open(path_, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        error_ = fileops::Reason(errno);
        return false;
    }
    auto file = std::make_shared<const OpenedFile>(fd);
    struct stat st;
    const bool known = fileops::Fstat(fd, st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        notRegular_ = known;
        error_ = known ? NotRegularFileReason(st.st_mode) : fileops::Reason(errno);
        return false;
    }
    size_ = st.st_size;
    if (from > 0) {
        const qint64 at = std::min(from, size_);
        if (::lseek(fd, static_cast<off_t>(at), SEEK_SET) < 0) {
            error_ = fileops::Reason(errno);
            return false;
        }
        consumed_ = at;
        position_ = at;
        lineStart_ = at;
    }
    file_ = std::move(file);
    fd_ = fd;
    return true;
}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    // Keep what is not handed out yet at the front of the one buffer, then read a block
    // behind it: the buffer is allocated once and grows only for a long line.
    const qsizetype kept = end_ - begin_;
    if (kept > 0 && begin_ > 0)
        std::memmove(buffer_.get(), buffer_.get() + begin_, static_cast<size_t>(kept));
    if (capacity_ < kept + BlockSize) {
        std::unique_ptr<char[]> larger(new char[static_cast<size_t>(kept + BlockSize)]);
        if (kept > 0)
            std::memcpy(larger.get(), buffer_.get(), static_cast<size_t>(kept));
        buffer_ = std::move(larger);
        capacity_ = kept + BlockSize;
    }
    begin_ = 0;
    end_ = kept;
    const qint64 got =
        fd_ < 0 ? 0 : fileops::Read(fd_, buffer_.get() + kept, static_cast<size_t>(BlockSize));
    if (got < 0) {
        error_ = fileops::Reason(errno);
        eof_ = true;
        return false;
    }
    end_ = kept + got;
    position_ += got;
    if (got == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool LineReader::NextSlow(QByteArrayView &line)
{
    paused_ = false;
    qsizetype searched = 0; // bytes past begin_ already known to hold no line end
    qint64 skipped = 0;
    for (;;) {
        const char *start = buffer_.get() + begin_;
        const qsizetype available = end_ - begin_;
        const void *nl =
            available > searched
                ? std::memchr(start + searched, '\n', static_cast<size_t>(available - searched))
                : nullptr;
        if (nl) {
            const qsizetype length = static_cast<const char *>(nl) - start;
            if (skipping_) {
                begin_ += length + 1;
                consumed_ += length + 1;
                skipping_ = false;
                searched = 0;
                continue;
            }
            const qsizetype shown = length > 0 && start[length - 1] == '\r' ? length - 1 : length;
            // A long line whose end is already in the buffer is cut as well.
            Hand(line, start, std::min(shown, MaxLineLength), length + 1);
            return true;
        }
        // More than the limit without a line end: the line is longer than the limit, whatever
        // a CR at its end would take away.
        if (available > MaxLineLength && !skipping_) {
            // Hand out the first part of an overlong line and drop the rest of it.
            Hand(line, start, MaxLineLength, available);
            skipping_ = true;
            return true;
        }
        if (skipping_) {
            begin_ += available;
            consumed_ += available;
            skipped += available;
            if (skipped >= MaxSkipPerCall) {
                paused_ = true;
                return false;
            }
        }
        searched = end_ - begin_;
        if (!Fill()) {
            // The last line may lack its line end (a file cut during a write).
            const qsizetype rest = end_ - begin_;
            if (rest == 0 || skipping_)
                return false;
            start = buffer_.get() + begin_;
            Hand(line, start, rest > 0 && start[rest - 1] == '\r' ? rest - 1 : rest, rest);
            return true;
        }
    }
}

} // namespace korvalen::measure
