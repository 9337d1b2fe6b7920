// The report's list pages as plain data: each page keeps its lines as Windows-1252 bytes with
// an index, and decodes a line only when it is shown or searched. A line a load read from the
// file is kept as its place in the file, and its bytes are read again, a piece of the file at
// a time, when a line in that piece is first shown or searched: a large file then costs its
// index, not a copy of it. A record separator is kept as a mark and shown as 200 "-". Nothing
// here touches a widget; the list views draw a page through a small model over it. A page is
// for one thread at a time: reading a line may read the file.
#pragma once

#include "measurefile/LineReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

namespace korvalen::measure {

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
    // A page whose index, once it is large, lies in `indexMemory`.
    explicit Page(std::pmr::memory_resource *indexMemory)
        : index_(indexMemory)
    {
    }
    // A copy shares the bytes; it copies its later lines into a chunk of its own.
    Page(const Page &other);
    Page &operator=(const Page &other);
    Page(Page &&) noexcept = default;
    Page &operator=(Page &&) noexcept = default;

    qsizetype LineCount() const { return static_cast<qsizetype>(index_.size()); }
    bool IsEmpty() const { return index_.empty(); }

    // The line's bytes as shown: a separator gives 200 "-". Valid while the page lives. The
    // bytes of a line whose place in the file the file no longer holds (it was cut short
    // under the page) read as blanks.
    QByteArrayView Bytes(qsizetype i) const;
    // The line decoded from Windows-1252, as the list shows it.
    QString Line(qsizetype i) const;
    bool IsSeparatorAt(qsizetype i) const { return index_[i].length == SeparatorMark; }

    // Appends one line (without its line end), cut to MaxShownLine bytes. A line that the
    // format takes for a separator is kept as one. False when the page cannot hold more bytes.
    bool Append(QByteArrayView line);
    // The same for a line known not to be a separator.
    bool AppendText(QByteArrayView line);
    // The same for a line of `length` bytes that a reading of `file` found at `offset`: the
    // page keeps the line's place and reads its bytes when they are first wanted.
    inline bool AppendFromFile(qint64 offset, qsizetype length, const measure::OpenedFileRef &file);
    void AppendSeparator();
    void Clear();

    // The first line at or after `from` that begins with `prefix`, ignoring ASCII case; -1.
    qsizetype FindPrefix(QByteArrayView prefix, qsizetype from = 0) const;
    // The first line at or after `from` that begins "Record " + number + TAB; -1.
    qsizetype FindRecord(qint64 number, qsizetype from = 0) const;

    // Bytes held in memory (the index, the lines copied in and the pieces of the file read
    // so far), for the memory figures.
    qsizetype ByteSize() const;

private:
    static constexpr uint32_t SeparatorMark = 0xFFFFFFFFu;
    // The bytes live in chunks: pieces of the file, read when first wanted, and chunks of the
    // page's own for lines copied in. A line never straddles two chunks; its start is its
    // chunk's number and its offset in the chunk.
    static constexpr int OffsetBits = 18;
    static constexpr size_t MaxChunks = size_t(1) << (32 - OffsetBits);
    static constexpr qsizetype OwnChunkSize = qsizetype(1) << OffsetBits;
    // A piece of the file takes the lines that begin within this many bytes of its first one:
    // showing or searching a few lines reads little, and a page of a damaged file without
    // separators still reaches 2 GiB of lines.
    static constexpr qsizetype FilePieceSize = 128 * 1024;
    static_assert(FilePieceSize + MaxShownLine <= OwnChunkSize, "a line's end fits the offset");
    struct Chunk
    {
        measure::OpenedFileRef file; // null: the page's own bytes
        qint64 from = 0;             // where the piece begins in the file
        qsizetype size = 0;          // bytes of the piece its lines take
        // What is in memory: the first `ready` bytes of the piece, or all of an own chunk.
        mutable std::unique_ptr<char[]> bytes;
        mutable qsizetype ready = 0;
        mutable qsizetype capacity = 0;
        // Buffers a growing piece outgrew: lines handed out from them stay valid.
        mutable std::vector<std::unique_ptr<char[]>> outgrown;
        mutable qsizetype outgrownBytes = 0;
    };
    struct Entry
    {
        uint32_t start;
        uint32_t length; // SeparatorMark for a separator
    };
    inline bool AddEntry(size_t chunk, qsizetype offset, qsizetype length);
    void Reserve()
    {
        // The page rule keeps a page to about this many lines: one allocation serves it.
        if (index_.empty())
            index_.reserve(PageLineLimit + 16);
    }
    bool AddFilePiece(qint64 offset, const measure::OpenedFileRef &file);
    void ReadPiece(const Chunk &chunk, bool last) const;

    std::vector<std::shared_ptr<Chunk>> chunks_;
    qsizetype ownUsed_ = -1; // bytes used in the last chunk when it is the page's own; else -1
    std::pmr::vector<Entry> index_;
};

// Inline: a load adds every line of the file through these.
bool Page::AppendFromFile(qint64 offset, qsizetype length, const measure::OpenedFileRef &file)
{
    const Chunk *last = chunks_.empty() ? nullptr : chunks_.back().get();
    if (!last || last->file != file || offset < last->from ||
        offset - last->from >= FilePieceSize) {
        // A page of a damaged file without separators stops growing here instead of wrapping
        // the index around.
        if (!AddFilePiece(offset, file))
            return false;
    }
    Chunk &piece = *chunks_.back();
    const qsizetype at = offset - piece.from;
    length = std::min(length, MaxShownLine);
    piece.size = std::max(piece.size, at + length);
    return AddEntry(chunks_.size() - 1, at, length);
}

bool Page::AddEntry(size_t chunk, qsizetype offset, qsizetype length)
{
    Reserve();
    index_.push_back(
        Entry{static_cast<uint32_t>((chunk << OffsetBits) | static_cast<size_t>(offset)),
              static_cast<uint32_t>(length)});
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

// Memory for the indexes of a large file's pages: each index, reserved whole, is taken from
// blocks of 2 MiB that the system may back with huge pages, so that the index of a file of a
// million records costs a few hundred page faults instead of tens of thousands. Smaller and
// larger allocations go to the heap. Freed with the pages that use it.
class IndexMemory final : public std::pmr::memory_resource
{
public:
    static constexpr size_t BlockSize = size_t(2) << 20;
    // An index of a page that the page rule keeps to its size, at the least.
    static constexpr size_t MinBytes = size_t(1) << 17;

    IndexMemory() = default;
    ~IndexMemory() override;
    IndexMemory(const IndexMemory &) = delete;
    IndexMemory &operator=(const IndexMemory &) = delete;

    size_t BlockBytes() const { return blocks_.size() * BlockSize; }

private:
    static bool InBlocks(size_t bytes) { return bytes >= MinBytes && bytes <= BlockSize; }
    void *do_allocate(size_t bytes, size_t alignment) override;
    // A part of a block stays taken until the blocks are freed.
    void do_deallocate(void *p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }

    std::vector<void *> blocks_;
    size_t used_ = BlockSize; // of the last block
};

// Pages 0..LastPage; page 0 always exists. A page stays in its set (a copy of it may leave).
class PageSet
{
public:
    PageSet()
        : pages_(1)
    {
    }
    // A copy's pages keep their indexes on the heap.
    PageSet(const PageSet &other)
        : pages_(other.pages_)
    {
    }
    PageSet &operator=(const PageSet &other);
    PageSet(PageSet &&) noexcept = default;
    PageSet &operator=(PageSet &&other) noexcept
    {
        // The pages go before the memory their indexes lie in.
        pages_ = std::move(other.pages_);
        indexMemory_ = std::move(other.indexMemory_);
        return *this;
    }

    int LastPage() const { return static_cast<int>(pages_.size()) - 1; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    Page &At(int page) { return pages_.at(static_cast<size_t>(page)); }
    const Page &At(int page) const { return pages_.at(static_cast<size_t>(page)); }
    Page &Last() { return pages_.back(); }
    const Page &Last() const { return pages_.back(); }

    // CreateNewPage without the window: LastPage grows by one. Page 0 of every file keeps its
    // index on the heap: only a file of more than one page takes blocks of IndexMemory.
    void AddPage();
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
    // Declared first, so that the pages go before their memory; held apart, so that it stays
    // where the pages' indexes point when the set moves.
    std::unique_ptr<IndexMemory> indexMemory_;
    std::vector<Page> pages_;
};

} // namespace korvalen::measure
