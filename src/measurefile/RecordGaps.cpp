#include "measurefile/RecordGaps.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>

namespace korvalen::measure {

namespace {

constexpr QByteArrayView RecordPrefix("Record ");

// How a text quotes the start of a line it cannot read: at most 40 characters, control
// characters as "?", so that the text stays one line.
QString Quoted(QByteArrayView line)
{
    QString text = FromCp1252(line.first(std::min<qsizetype>(line.size(), 40)).toByteArray());
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char('?');
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "3, 7 and 12", or "3, 7, ... and 990 more": the first few of a list and how many there were.
QString Listed(const QStringList &named, qint64 count)
{
    if (count > named.size())
        return named.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(count - named.size());
    if (named.size() == 1)
        return named.first();
    return named.mid(0, named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           named.last();
}

} // namespace

RecordGaps::Line RecordGaps::Heading(QByteArrayView line)
{
    if (inRecord_) {
        // Its end line is missing: it may have been cut anywhere.
        if (torn_.size() < Named)
            torn_.push_back(number_);
        ++tornCount_;
    }
    if (!IsRecordLine(line)) {
        // No record number, so no record; the lines up to the next record are passed over.
        inRecord_ = false;
        const qsizetype tab = line.indexOf('\t');
        if (unnumbered_.size() < Named)
            unnumbered_.push_back(Quoted(tab < 0 ? line : line.first(tab)));
        ++unnumberedCount_;
        return Line::Unnumbered;
    }
    inRecord_ = true;
    // The digits end at the TAB that a record line has after them; the buffer is reused.
    const qsizetype digitsEnd = line.indexOf('\t', RecordPrefix.size());
    number_.resize(0);
    number_.append(line.sliced(RecordPrefix.size(), digitsEnd - RecordPrefix.size()));
    return Line::RecordStart;
}

qint64 RecordGaps::TornCount(bool atEnd) const
{
    return tornCount_ + (atEnd && inRecord_ ? 1 : 0);
}

QString RecordGaps::TornText(bool atEnd) const
{
    const qint64 count = TornCount(atEnd);
    if (count == 0)
        return {};
    QStringList numbers;
    for (const QByteArray &n : torn_)
        numbers << QString::fromLatin1(n);
    if (atEnd && inRecord_ && torn_.size() < Named)
        numbers << QString::fromLatin1(number_);
    return (count == 1 ? QStringLiteral("record %1 is torn (it has no end line)")
                       : QStringLiteral("records %1 are torn (they have no end line)"))
        .arg(Listed(numbers, count));
}

QString RecordGaps::UnnumberedText() const
{
    if (unnumberedCount_ == 0)
        return {};
    return (unnumberedCount_ == 1
                ? QStringLiteral("the record headed %1 has no valid record number")
                : QStringLiteral("the records headed %1 have no valid record number"))
        .arg(Listed(QStringList(unnumbered_.begin(), unnumbered_.end()), unnumberedCount_));
}

QStringList RecordGaps::Texts(bool atEnd) const
{
    QStringList texts;
    for (const QString &text : {TornText(atEnd), UnnumberedText()}) {
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

QStringList RecordGaps::LeftOutTexts(bool atEnd) const
{
    const auto leftOut = [](qint64 count) {
        return count == 1 ? QStringLiteral(" and is left out")
                          : QStringLiteral(" and are left out");
    };
    QStringList texts;
    if (const qint64 torn = TornCount(atEnd); torn > 0)
        texts << TornText(atEnd) + leftOut(torn);
    if (unnumberedCount_ > 0)
        texts << UnnumberedText() + leftOut(unnumberedCount_);
    return texts;
}

} // namespace korvalen::measure
