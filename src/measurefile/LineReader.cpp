#include "measurefile/LineReader.h"

#include "app/common/FileOps.h"
#include "measurefile/DurableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace korvalen::measure {

namespace {

ReadBlock AllocateBlock(qsizetype size, bool kept)
{
#ifdef __linux__
    // A full kept block is one huge page where the system offers them: a large file then costs
    // a few hundred page faults instead of tens of thousands.
    constexpr size_t HugePage = 2 << 20;
    if (kept && static_cast<size_t>(size) == HugePage) {
        if (void *p = std::aligned_alloc(HugePage, HugePage)) {
            madvise(p, HugePage, MADV_HUGEPAGE);
            return ReadBlock(static_cast<char *>(p), [](char *q) { std::free(q); });
        }
    }
#else
    (void)kept;
#endif
    return ReadBlock(new char[static_cast<size_t>(size)]);
}

} // namespace

LineReader::LineReader(const QString &path, Blocks blocks)
    : path_(path)
    , blocks_(blocks)
{
}

LineReader::~LineReader()
{
    if (fd_ >= 0)
        fileops::Close(fd_);
}

bool LineReader::Open(qint64 from)
{
    // Without O_NONBLOCK a FIFO would hold the opening until a writer comes; a regular file
    // reads the same with it.
    fd_ = fileops::Open(path_, O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = fileops::Reason(errno);
        return false;
    }
    struct stat st;
    const bool known = fileops::Fstat(fd_, st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        notRegular_ = known;
        error_ = known ? NotRegularFileReason(st.st_mode) : fileops::Reason(errno);
        fileops::Close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = st.st_size;
    if (from > 0) {
        const qint64 at = std::min(from, size_);
        if (::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) {
            error_ = fileops::Reason(errno);
            return false;
        }
        consumed_ = at;
        position_ = at;
    }
    return true;
}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    // Keep what is not handed out yet at the front of the one buffer, then read a block
    // behind it: the buffer is allocated once and grows only for a long line.
    const qsizetype kept = end_ - begin_;
    qsizetype room = BlockSize;
    if (blocks_ == Blocks::Keep) {
        // The lines handed out so far stay in the old block; the unfinished one moves on. Near
        // the end a block takes only what is left (and a byte more, which finds the end or
        // what was added since the opening), so that a short tail, such as the lines a report
        // update reads, does not hold a whole block.
        room = KeptBlockSize - kept;
        if (const qint64 left = size_ - position_; left >= 0)
            room = static_cast<qsizetype>(std::min<qint64>(room, left + 1));
        ReadBlock next = AllocateBlock(kept + room, true);
        if (kept > 0)
            std::memcpy(next.get(), buffer_.get() + begin_, static_cast<size_t>(kept));
        buffer_ = std::move(next);
        capacity_ = kept + room;
    } else {
        if (kept > 0 && begin_ > 0)
            std::memmove(buffer_.get(), buffer_.get() + begin_, static_cast<size_t>(kept));
        if (capacity_ < kept + BlockSize) {
            ReadBlock larger = AllocateBlock(kept + BlockSize, false);
            if (kept > 0)
                std::memcpy(larger.get(), buffer_.get(), static_cast<size_t>(kept));
            buffer_ = std::move(larger);
            capacity_ = kept + BlockSize;
        }
    }
    begin_ = 0;
    end_ = kept;
    const qint64 got =
        fd_ < 0 ? 0 : fileops::Read(fd_, buffer_.get() + kept, static_cast<size_t>(room));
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

bool LineReader::Next(QByteArrayView &line)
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
            begin_ += length + 1;
            consumed_ += length + 1;
            if (skipping_) {
                skipping_ = false;
                searched = 0;
                continue;
            }
            const qsizetype shown = length > 0 && start[length - 1] == '\r' ? length - 1 : length;
            // A long line whose end is already in the buffer is cut as well.
            line = QByteArrayView(start, std::min(shown, MaxLineLength));
            return true;
        }
        // More than the limit without a line end: the line is longer than the limit, whatever
        // a CR at its end would take away.
        if (available > MaxLineLength && !skipping_) {
            // Hand out the first part of an overlong line and drop the rest of it.
            line = QByteArrayView(start, MaxLineLength);
            begin_ += available;
            consumed_ += available;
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
            begin_ += rest;
            consumed_ += rest;
            line = QByteArrayView(start, rest > 0 && start[rest - 1] == '\r' ? rest - 1 : rest);
            return true;
        }
    }
}

} // namespace korvalen::measure
