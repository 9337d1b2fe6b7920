#include "measurefile/LineReader.h"

#include <algorithm>
#include <cstring>

namespace korvalen::measure {

LineReader::LineReader(const QString &path)
    : file_(path)
{
}

bool LineReader::Open()
{
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = file_.errorString();
        return false;
    }
    size_ = file_.size();
    buffer_.reserve(BlockSize);
    return true;
}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    // Keep what is not handed out yet at the front, then read a block behind it.
    if (begin_ > 0) {
        buffer_.remove(0, begin_);
        begin_ = 0;
    }
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + BlockSize);
    const qint64 got = file_.read(buffer_.data() + kept, BlockSize);
    if (got < 0) {
        error_ = file_.errorString();
        buffer_.resize(kept);
        eof_ = true;
        return false;
    }
    buffer_.resize(kept + got);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool LineReader::Next(QByteArrayView &line)
{
    qsizetype searched = 0; // bytes past begin_ already known to hold no line end
    for (;;) {
        const char *start = buffer_.constData() + begin_;
        const qsizetype available = buffer_.size() - begin_;
        const void *nl = std::memchr(start + searched, '\n', available - searched);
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
        }
        searched = buffer_.size() - begin_;
        if (!Fill()) {
            // The last line may lack its line end (a file cut during a write).
            const qsizetype rest = buffer_.size() - begin_;
            if (rest == 0 || skipping_)
                return false;
            start = buffer_.constData() + begin_;
            begin_ += rest;
            consumed_ += rest;
            line = QByteArrayView(start, rest > 0 && start[rest - 1] == '\r' ? rest - 1 : rest);
            return true;
        }
        // Fill() may have moved the kept bytes to the front.
        searched = std::min(searched, buffer_.size() - begin_);
    }
}

} // namespace korvalen::measure
