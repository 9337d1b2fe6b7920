// What a reading of a measurement file's records finds that is no whole record: a record torn
// (its dashes line is missing, because the next "Record " line follows directly or the file
// ends first) and a "Record " line whose number does not read ("Record -2147483649",
// "Record 1E400"). It also tells the readers where records begin and end, so that the CSV
// export and the report window take the same lines for the same records and name the same
// gaps with the same numbers.
#pragma once

#include "measurefile/MeasureFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvalen::measure {

class RecordGaps
{
public:
    enum class Line {
        RecordStart, // "Record " + number + TAB: a record begins
        Unnumbered,  // "Record " without a number that reads: no record begins
        RecordEnd,   // a separator that ends the record being read
        Separator,   // a separator outside any record
        Other,       // any other line (inside a record or not, InRecord tells)
    };

    // One line after the head, the line that ends the head included. Inline: a load gives it
    // every line of the file.
    inline Line Take(QByteArrayView line);
    // A record began and its end line has not come yet.
    bool InRecord() const { return inRecord_; }
    // The digits of the record that began last.
    const QByteArray &Number() const { return number_; }

    // The torn records: with `atEnd` (the reading reached the file's end) the record still
    // being read is one of them. The unnumbered ones, as their first lines begin.
    qint64 TornCount(bool atEnd) const;
    qint64 UnnumberedCount() const { return unnumberedCount_; }
    bool Empty(bool atEnd) const { return TornCount(atEnd) == 0 && unnumberedCount_ == 0; }
    // "record 7 is torn (it has no end line)", "records 7, 9 and 12 are torn (they have no end
    // line)", the first few named and the count of the rest; empty when there are none.
    QString TornText(bool atEnd) const;
    // "the record headed "Record 1E400" has no valid record number", or "the records headed
    // ... have no valid record number"; empty when there are none.
    QString UnnumberedText() const;
    // Both that are not empty.
    QStringList Texts(bool atEnd) const;
    // The same for a reading that gives no row for them: "record 7 is torn (it has no end
    // line) and is left out", as the CSV export and --store-import tell them.
    QStringList LeftOutTexts(bool atEnd) const;

private:
    static constexpr std::size_t Named = 10;
    Line Heading(QByteArrayView line);
    Line AtSeparator()
    {
        if (!inRecord_)
            return Line::Separator;
        inRecord_ = false;
        return Line::RecordEnd;
    }

    bool inRecord_ = false;
    QByteArray number_;
    std::vector<QByteArray> torn_; // the first few numbers
    qint64 tornCount_ = 0;
    std::vector<QString> unnumbered_; // the first lines' beginnings, quoted
    qint64 unnumberedCount_ = 0;
};

RecordGaps::Line RecordGaps::Take(QByteArrayView line)
{
    // Most lines fail at their first character.
    if (line.isEmpty())
        return Line::Other;
    if (line[0] == 'R')
        return line.startsWith(QByteArrayView("Record ")) ? Heading(line) : Line::Other;
    if (line[0] == '-' && IsSeparator(line))
        return AtSeparator();
    return Line::Other;
}

} // namespace korvalen::measure
