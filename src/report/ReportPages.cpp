/*
 * Keeps the lines of a list page as small index entries that point into chunks of raw bytes, and
 * decodes a line to text only when it is asked for. Appended text is copied into chunks of the
 * page's own, while a separator takes no bytes and is shown as one shared row of dashes. Searches
 * and the record range read the same bytes through Bytes(), without decoding.
 */
#include "report/ReportPages.h"

#include "app/common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvalen::report {

namespace {

const QByteArray ShownSeparator(ShownSeparatorWidth, '-');

// Folds ASCII letters only; other bytes must match exactly.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(QByteArrayView line, QByteArrayView prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (Lower(line[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

// ownUsed_ is not taken over: it is the write position in the other page's last chunk.
Page::Page(const Page &other)
    : chunks_(other.chunks_)
    , lineBytes_(other.lineBytes_)
    , index_(other.index_)
{
}

Page &Page::operator=(const Page &other)
{
    if (this != &other) {
        chunks_ = other.chunks_;
        // With -1 the next AppendText opens a new chunk, so this page does not write into one it
        // took from `other`.
        ownUsed_ = -1;
        lineBytes_ = other.lineBytes_;
        index_ = other.index_;
    }
    return *this;
}

QByteArrayView Page::Bytes(qsizetype i) const
{
    const Entry &e = index_[static_cast<size_t>(i)];
    // Tested before the chunk lookup, as a page of separators alone has no chunk.
    if (e.length == SeparatorMark)
        return ShownSeparator;
    // `start` holds the chunk number above the low OffsetBits bits and the byte offset in them: (2
    // << OffsetBits) + 5 is byte 5 of chunk 2.
    const char *chunk = chunks_[e.start >> OffsetBits].get();
    return QByteArrayView(chunk + (e.start & ((1u << OffsetBits) - 1)), e.length);
}

QString Page::Line(qsizetype i) const
{
    const QByteArrayView bytes = Bytes(i);
    return FromCp1252(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

bool Page::Append(QByteArrayView line)
{
    if (measure::IsSeparator(line)) {
        AppendSeparator();
        return true;
    }
    return AppendText(line);
}

bool Page::AppendText(QByteArrayView line)
{
    // A longer line is cut to MaxShownLine, which does not count as a failure.
    const qsizetype length = std::min(line.size(), MaxShownLine);
    // A line is not split over two chunks: with 10 bytes left, one of 12 starts a new chunk. False
    // means MaxChunks is reached, and nothing was added.
    if (ownUsed_ < 0 || ownUsed_ + length > OwnChunkSize) {
        if (chunks_.size() >= MaxChunks)
            return false;
        chunks_.emplace_back(new char[static_cast<size_t>(OwnChunkSize)]);
        ownUsed_ = 0;
    }
    // ownUsed_ must belong to the last chunk whenever it is not negative, since the write goes to
    // back().
    std::memcpy(chunks_.back().get() + ownUsed_, line.data(), static_cast<size_t>(length));
    const qsizetype offset = ownUsed_;
    ownUsed_ += length;
    return AddEntry(chunks_.size() - 1, offset, length);
}

void Page::AppendSeparator()
{
    index_.push_back(Entry{0, SeparatorMark});
}

void Page::Clear()
{
    chunks_ = {};
    ownUsed_ = -1;
    lineBytes_ = 0;
    index_ = {};
}

qsizetype Page::FindPrefix(QByteArrayView prefix, qsizetype from) const
{
    // The line at `from` is included, so a search for the next match starts one line after the
    // last; -1 means none.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < LineCount(); ++i) {
        if (StartsWithNoCase(Bytes(i), prefix))
            return i;
    }
    return -1;
}

qsizetype Page::FindRecord(qint64 number, qsizetype from) const
{
    // The TAB ends the number, so that a search for 12 does not stop at record 123.
    const QByteArray prefix = "Record " + QByteArray::number(number) + '\t';
    return FindPrefix(prefix, from);
}

qsizetype Page::ByteSize() const
{
    return lineBytes_ + static_cast<qsizetype>(index_.capacity() * sizeof(Entry));
}

PageRange GetPageRange(const Page &page)
{
    PageRange range;
    const qsizetype n = page.LineCount();
    qsizetype lastAt = -1;
    // The last record is sought from the end and the first from the top, so the lines between are
    // usually not read. Without a record line the range stays as constructed.
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (measure::IsRecordLine(page.Bytes(i))) {
            lastAt = i;
            break;
        }
    }
    if (lastAt < 0)
        return range;
    range.last = measure::RecordNumberOf(page.Bytes(lastAt));
    for (qsizetype i = 0; i <= lastAt; ++i) {
        if (measure::IsRecordLine(page.Bytes(i))) {
            range.first = measure::RecordNumberOf(page.Bytes(i));
            break;
        }
    }
    // Taken from the numbers, not counted: 51 to 100 gives 50, even if a record between them is
    // absent.
    range.count = range.last - range.first + 1;
    return range;
}

QString ColumnHead(int channels)
{
    QStringList captions;
    for (int c = 1; c <= channels; ++c)
        captions.append(QStringLiteral("Chan ") + QString::number(c));
    return measure::ColumnLine(QString(), captions);
}

void PageSet::Reset()
{
    pages_.clear();
    // One empty page must exist at once, because the loader calls Last() before it adds any page.
    pages_.emplace_back();
}

qsizetype PageSet::ByteSize() const
{
    qsizetype total = 0;
    for (const Page &p : pages_)
        total += p.ByteSize();
    return total;
}

} // namespace korvalen::report
