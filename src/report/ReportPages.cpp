#include "report/ReportPages.h"

#include "app/common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>
#include <limits>

namespace korvalen::report {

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

QByteArrayView Page::Bytes(qsizetype i) const
{
    const Entry &e = index_[static_cast<size_t>(i)];
    if (e.length == SeparatorMark)
        return ShownSeparator;
    return QByteArrayView(bytes_.constData() + e.start, e.length);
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
    const qsizetype length = std::min(line.size(), MaxShownLine);
    // The index holds 32-bit offsets: a page of a damaged file without separators stops
    // growing at 4 GiB instead of wrapping around.
    if (bytes_.size() + length >= static_cast<qsizetype>(SeparatorMark))
        return false;
    const auto start = static_cast<uint32_t>(bytes_.size());
    bytes_.append(line.data(), length);
    index_.push_back(Entry{start, static_cast<uint32_t>(length)});
    return true;
}

void Page::AppendSeparator()
{
    index_.push_back(Entry{static_cast<uint32_t>(bytes_.size()), SeparatorMark});
}

void Page::Clear()
{
    bytes_ = QByteArray();
    index_ = {};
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
    const QByteArray prefix = "Record " + QByteArray::number(number) + '\t';
    return FindPrefix(prefix, from);
}

qsizetype Page::ByteSize() const
{
    return bytes_.capacity() + static_cast<qsizetype>(index_.capacity() * sizeof(Entry));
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
    range.count = range.last - range.first + 1;
    return range;
}

void PageSet::Reset()
{
    pages_.clear();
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
