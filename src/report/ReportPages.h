// The report's list pages as plain data: each page keeps its lines as Windows-1252 bytes in one
// buffer with an index, and decodes a line only when it is shown or searched. A record
// separator is kept as a mark and shown as 200 "-". Nothing here touches a widget; the list
// views draw a page through a small model over it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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
    struct Entry
    {
        uint32_t start;
        uint32_t length; // SeparatorMark for a separator
    };
    QByteArray bytes_;
    std::vector<Entry> index_;
};

// The record numbers a page holds: the last record line found from the end, the first found
// from the start, and count = last - first + 1; all 0 for a page without a record line.
struct PageRange
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 count = 0;
};
PageRange GetPageRange(const Page &page);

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

    qsizetype ByteSize() const;

private:
    std::vector<Page> pages_;
};

} // namespace korvalen::report
