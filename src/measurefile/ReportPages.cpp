/*
 * Stores report lines as eight-byte index entries and fetches their text on demand. Appending
 * copies a line into a chunk or, for a line of the file, only notes its place. Bytes resolves an
 * entry and has ReadPiece load what is not in memory yet, so decoding, searching and GetPageRange
 * may all read the file. Copied pages share their chunks, loaded bytes included. PageSet puts the
 * indexes of added pages into IndexMemory blocks, which must outlive those pages.
 */
#include "measurefile/ReportPages.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace korvalen::measure {

namespace {

const QByteArray ShownSeparator(ShownSeparatorWidth, '-');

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

// Copying a pmr vector takes the default memory resource, not the source's, so the copy's index
// does not depend on the set's IndexMemory. ownUsed_ stays -1, which keeps the copy from writing
// into a shared chunk.
Page::Page(const Page &other)
    : chunks_(other.chunks_)
    , index_(other.index_)
{
}

Page &Page::operator=(const Page &other)
{
    if (this != &other) {
        chunks_ = other.chunks_;
        ownUsed_ = -1;
        index_ = other.index_;
    }
    return *this;
}

QByteArrayView Page::Bytes(qsizetype i) const
{
    const Entry &e = index_[static_cast<size_t>(i)];
    if (e.length == SeparatorMark)
        return ShownSeparator;
    // The high 14 bits are the chunk number, the low 18 the offset: a start of 524388 is chunk 2,
    // offset 100 (2 * 262144 + 100).
    const size_t n = e.start >> OffsetBits;
    const Chunk &chunk = *chunks_[n];
    const qsizetype offset = e.start & ((1u << OffsetBits) - 1);
    if (offset + e.length > chunk.ready)
        ReadPiece(chunk, n + 1 == chunks_.size());
    return QByteArrayView(chunk.bytes.get() + offset, e.length);
}

// Extends the loaded part of a piece from `ready` to `size`; bytes already in memory are not read
// again. The chunk may be shared, so the change shows in the page's copies too.
void Page::ReadPiece(const Chunk &chunk, bool last) const
{
    // All that the piece's lines take so far, in one read. The last piece of a page may
    // still grow while the page is loaded: it gets room for all it can take at once.
    const qsizetype want = chunk.size;
    if (want > chunk.capacity) {
        const qsizetype capacity = last ? std::max(want, FilePieceSize + MaxShownLine) : want;
        std::unique_ptr<char[]> grown(new char[static_cast<size_t>(capacity)]);
        if (chunk.ready > 0)
            std::memcpy(grown.get(), chunk.bytes.get(), static_cast<size_t>(chunk.ready));
        if (chunk.bytes) {
            // Views that Bytes returned earlier may still point into the old buffer, so it is
            // kept, not freed.
            chunk.outgrown.push_back(std::move(chunk.bytes));
            chunk.outgrownBytes += chunk.capacity;
        }
        chunk.bytes = std::move(grown);
        chunk.capacity = capacity;
    }
    const qint64 got = chunk.file->ReadAt(chunk.bytes.get() + chunk.ready, want - chunk.ready,
                                          chunk.from + chunk.ready);
    // Whatever the file no longer holds (it was cut short under the page) reads as blanks.
    const qsizetype filled = chunk.ready + static_cast<qsizetype>(std::max<qint64>(got, 0));
    std::memset(chunk.bytes.get() + filled, ' ', static_cast<size_t>(want - filled));
    // Set even after a short or failed read: the blanks then stand for good and the read is not
    // tried again.
    chunk.ready = want;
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
    const qsizetype length = std::min(line.size(), MaxShownLine);
    if (ownUsed_ < 0 || ownUsed_ + length > OwnChunkSize) {
        if (chunks_.size() >= MaxChunks)
            return false;
        auto own = std::make_shared<Chunk>();
        own->bytes.reset(new char[static_cast<size_t>(OwnChunkSize)]);
        // With all of it marked ready, Bytes does not call ReadPiece for an own chunk, which has
        // no file to read from.
        own->size = own->ready = own->capacity = OwnChunkSize;
        chunks_.push_back(std::move(own));
        ownUsed_ = 0;
    }
    std::memcpy(chunks_.back()->bytes.get() + ownUsed_, line.data(), static_cast<size_t>(length));
    const qsizetype offset = ownUsed_;
    ownUsed_ += length;
    return AddEntry(chunks_.size() - 1, offset, length);
}

bool Page::AddFilePiece(qint64 offset, const measure::OpenedFileRef &file)
{
    if (chunks_.size() >= MaxChunks)
        return false;
    auto piece = std::make_shared<Chunk>();
    piece->file = file;
    piece->from = offset;
    chunks_.push_back(std::move(piece));
    // The last chunk is now a file piece, so the next AppendText must open a new own chunk.
    ownUsed_ = -1;
    return true;
}

void Page::AppendSeparator()
{
    Reserve();
    index_.push_back(Entry{0, SeparatorMark});
}

void Page::Clear()
{
    chunks_ = {};
    ownUsed_ = -1;
    index_.clear();
    index_.shrink_to_fit();
}

qsizetype Page::FindPrefix(QByteArrayView prefix, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < LineCount(); ++i) {
        if (StartsWithNoCase(Bytes(i), prefix))
            return i;
    }
    return -1;
}

qsizetype Page::FindRecord(qint64 number, qsizetype from) const
{
    // The closing TAB keeps a search for record 12 from stopping at "Record 120".
    const QByteArray prefix = "Record " + QByteArray::number(number) + '\t';
    return FindPrefix(prefix, from);
}

qsizetype Page::ByteSize() const
{
    qsizetype held = static_cast<qsizetype>(index_.capacity() * sizeof(Entry));
    for (const std::shared_ptr<Chunk> &chunk : chunks_)
        held += chunk->capacity + chunk->outgrownBytes;
    return held;
}

PageRange GetPageRange(const Page &page)
{
    PageRange range;
    const qsizetype n = page.LineCount();
    qsizetype lastAt = -1;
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
    // Worked out from the two numbers, not by counting lines: first 5 and last 9 give 5 even if
    // record 7 is absent.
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

IndexMemory::~IndexMemory()
{
    for (void *block : blocks_)
        std::free(block);
}

void *IndexMemory::do_allocate(size_t bytes, size_t alignment)
{
    if (!InBlocks(bytes) || alignment > alignof(std::max_align_t))
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    // Multiples of 64 keep each part aligned. A page's reserve of 32707 entries takes 261656
    // bytes, rounded to 261696, so eight indexes fit in one block.
    bytes = (bytes + 63) & ~size_t(63);
    if (used_ + bytes > BlockSize) {
        void *block = std::aligned_alloc(BlockSize, BlockSize);
        if (!block)
            throw std::bad_alloc();
#ifdef __linux__
        // Only a hint, so its result is not checked: the block works with ordinary pages too.
        madvise(block, BlockSize, MADV_HUGEPAGE);
#endif
        blocks_.push_back(block);
        used_ = 0;
    }
    void *p = static_cast<char *>(blocks_.back()) + used_;
    used_ += bytes;
    return p;
}

void IndexMemory::do_deallocate(void *p, size_t bytes, size_t alignment)
{
    // Must be the same test as in do_allocate, or a block's part would be handed to the heap.
    if (!InBlocks(bytes) || alignment > alignof(std::max_align_t))
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

PageSet &PageSet::operator=(const PageSet &other)
{
    if (this != &other) {
        // Emptied first for two reasons: the old indexes lie in the memory freed next, and a page
        // assigned in place would keep its allocator, which points to that memory.
        pages_ = {};
        indexMemory_.reset();
        pages_ = other.pages_;
    }
    return *this;
}

void PageSet::AddPage()
{
    if (!indexMemory_)
        indexMemory_ = std::make_unique<IndexMemory>();
    // Growth of the vector moves the pages, so references taken from At or Last before this call
    // no longer hold.
    pages_.emplace_back(indexMemory_.get());
}

void PageSet::Reset()
{
    pages_.clear();
    indexMemory_.reset();
    pages_.emplace_back();
}

qsizetype PageSet::ByteSize() const
{
    qsizetype total = 0;
    for (const Page &p : pages_)
        total += p.ByteSize();
    return total;
}

} // namespace korvalen::measure
