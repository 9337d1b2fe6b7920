// The report's list pages as plain data: each page keeps its lines as Windows-1252 bytes with
// an index, and decodes a line only when it is shown or searched. A record
// separator is kept as a mark and shown as 200 "-". Nothing here touches a widget; the list
// views draw a page through a small model over it.
#pragma once

#include "measurefile/LineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvalen::report {

// A new page begins after a record separator once the page holds more than this many lines
// (the list control's limit of about 32,700 lines, less a margin of nine).
constexpr qsizetype PageLineLimit = 32691;
// A separator as the list shows it.
constexpr qsizetype ShownSeparatorWidth = 200;
// Longer lines are cut for display (a damaged file may hold one line of many megabytes).
constexpr qsizetype MaxShownLine = 64 * 1024;

class Page
{
public:
    Page() = default;
    // A copy shares the bytes; it copies its later lines into a chunk of its own.
    Page(const Page &other);
    Page &operator=(const Page &other);
    Page(Page &&) noexcept = default;
    Page &operator=(Page &&) noexcept = default;

    qsizetype LineCount() const { return static_cast<qsizetype>(index_.size()); }
    bool IsEmpty() const { return index_.empty(); }

    // The line's bytes as shown: a separator gives 200 "-".
    QByteArrayView Bytes(qsizetype i) const;
    // The line decoded from Windows-1252, as the list shows it.
    QString Line(qsizetype i) const;
    bool IsSeparatorAt(qsizetype i) const { return index_[i].length == SeparatorMark; }

    // Appends one line (without its line end), cut to MaxShownLine bytes. A line that the
    // format takes for a separator is kept as one. False when the page cannot hold more bytes.
    bool Append(QByteArrayView line);
    // The same for a line known not to be a separator.
    bool AppendText(QByteArrayView line);
    // The same for a line that lies in a block read from the file: the page keeps a share of
    // the block instead of a copy of the line.
    inline bool AppendShared(QByteArrayView line, const measure::ReadBlock &block);
    void AppendSeparator();
    void Clear();

    // The first line at or after `from` that begins with `prefix`, ignoring ASCII case; -1.
    qsizetype FindPrefix(QByteArrayView prefix, qsizetype from = 0) const;
    // The first line at or after `from` that begins "Record " + number + TAB; -1.
    qsizetype FindRecord(qint64 number, qsizetype from = 0) const;

    // Bytes held, for the memory figures.
    qsizetype ByteSize() const;

private:
    static constexpr uint32_t SeparatorMark = 0xFFFFFFFFu;
    // The bytes live in chunks that never move: blocks read from the file, shared with the
    // pages before and after, and chunks of the page's own for lines copied in. A line never
    // straddles two chunks; its start is its chunk's number and its offset in the chunk.
    static constexpr int OffsetBits = 22;
    static constexpr size_t MaxChunks = size_t(1) << (32 - OffsetBits);
    static constexpr qsizetype OwnChunkSize = 256 * 1024;
    struct Entry
    {
        uint32_t start;
        uint32_t length; // SeparatorMark for a separator
    };
    inline bool AddEntry(size_t chunk, qsizetype offset, qsizetype length);

    std::vector<measure::ReadBlock> chunks_;
    qsizetype ownUsed_ = -1; // bytes used in the last chunk when it is the page's own; else -1
    qsizetype lineBytes_ = 0;
    std::vector<Entry> index_;
};

// Inline: a load adds every line of the file through these.
bool Page::AppendShared(QByteArrayView line, const measure::ReadBlock &block)
{
    if (chunks_.empty() || chunks_.back() != block) {
        // A page of a damaged file without separators stops growing here (2 GiB of blocks)
        // instead of wrapping the index around.
        if (chunks_.size() >= MaxChunks)
            return false;
        chunks_.push_back(block);
        ownUsed_ = -1;
    }
    return AddEntry(chunks_.size() - 1, line.data() - block.get(),
                    std::min(line.size(), MaxShownLine));
}

bool Page::AddEntry(size_t chunk, qsizetype offset, qsizetype length)
{
    // The page rule keeps a page to about this many lines: one allocation serves it.
    if (index_.empty())
        index_.reserve(PageLineLimit + 16);
    index_.push_back(
        Entry{static_cast<uint32_t>((chunk << OffsetBits) | static_cast<size_t>(offset)),
              static_cast<uint32_t>(length)});
    lineBytes_ += length;
    return true;
}

// The record numbers a page holds: the last record line found from the end, the first found
// from the start, and count = last - first + 1; all 0 for a page without a record line.
struct PageRange
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 count = 0;
};
PageRange GetPageRange(const Page &page);

// The text view's column head, laid out as the value lines it labels so that each caption
// stands over its channel's first character: a blank label column, then "Chan 1", "Chan 2",
// ... each in a field of its own.
QString ColumnHead(int channels);

// Pages 0..LastPage; page 0 always exists.
class PageSet
{
public:
    PageSet()
        : pages_(1)
    {
    }

    int LastPage() const { return static_cast<int>(pages_.size()) - 1; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    Page &At(int page) { return pages_.at(static_cast<size_t>(page)); }
    const Page &At(int page) const { return pages_.at(static_cast<size_t>(page)); }
    Page &Last() { return pages_.back(); }
    const Page &Last() const { return pages_.back(); }

    // CreateNewPage without the window: LastPage grows by one.
    void AddPage() { pages_.emplace_back(); }
    // Back to the single empty page 0.
    void Reset();

    // The page rule at a record separator: true when the page being filled holds more than
    // PageLineLimit lines, so that the separator ends it and the next line starts a new page.
    bool SeparatorEndsPage() const { return Last().LineCount() > PageLineLimit; }
    // The last page ends with a separator that the page rule made its last line: the next
    // line begins a new page.
    bool PageEnded() const
    {
        const qsizetype n = Last().LineCount();
        return n - 1 > PageLineLimit && Last().IsSeparatorAt(n - 1);
    }

    qsizetype ByteSize() const;

private:
    std::vector<Page> pages_;
};

} // namespace korvalen::report
