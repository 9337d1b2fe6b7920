/*
 * Works out where the texts and rules of a printed record table go, page by page, without painting
 * anything. LayoutTable builds a TableLayouter, whose constructor finds the lines of the wanted
 * record range, and then calls NextPage until it is done. Each NextPage writes the page head, adds
 * the file's head block on the first page, and places lines until the height runs out. The
 * position in the lines is kept between calls, so pages come out in order and one layouter serves
 * one pass.
 */
#include "printing/TableLayout.h"

#include "measurefile/MeasureFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace korvalen::printing {

namespace {

// Takes off blanks alone, not other white space as QString::trimmed would; a text of blanks
// becomes empty.
QString TrimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.sliced(begin, end - begin).toString();
}

const QString ChannelRow = QStringLiteral("Channel :");

} // namespace

// Gives exactly MaxFields entries, dropping surplus fields and padding short lines, so that
// PrintFields can index by column. MaxFields must therefore be no less than the nine columns of
// eight channels.
QStringList SplitFields(const QString &line)
{
    QStringList fields;
    fields.reserve(MaxFields);
    qsizetype start = 0;
    while (fields.size() < MaxFields && start <= line.size()) {
        qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            tab = line.size();
        fields.append(TrimSpaces(QStringView(line).sliced(start, tab - start)));
        start = tab + 1;
    }
    while (fields.size() < MaxFields)
        fields.append(QString());
    return fields;
}

QString ReportTitle(int channelCount, const QString &projectName, const QString &kind)
{
    const QString name = projectName.trimmed().isEmpty() ? QStringLiteral("Noname") : projectName;
    return QStringLiteral("%1-Channel Korvalen - %2 Report: %3").arg(channelCount).arg(name, kind);
}

QString PrintDate(const QDate &date)
{
    // The C locale keeps the month names English whatever the user's locale.
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy"));
}

// Offsets in character widths: the label column first, then one per channel. A count other than 8
// gets the four-channel layout.
QList<int> ColumnPositions(int channelCount)
{
    if (channelCount == 8)
        return {0, 15, 26, 37, 48, 59, 70, 81, 92};
    return {0, 20, 35, 50, 65};
}

// Starts from the character width and widens it until the widest entry plus the gap fits each
// column step. With eight channels, character width 5, label 90, field 60 and gap 6, the steps ask
// for 96 / 15 = 6.4 and 66 / 11 = 6, so the pitch is 6.4.
double ColumnPitch(int channelCount, double charWidth, double labelWidth, double fieldWidth,
                   double gap)
{
    const QList<int> columns = ColumnPositions(channelCount);
    double pitch = charWidth;
    for (qsizetype c = 0; c + 1 < columns.size(); ++c) {
        const double widest = (c == 0 ? labelWidth : fieldWidth) + gap;
        pitch = std::max(pitch, widest / (columns[c + 1] - columns[c]));
    }
    return pitch;
}

double TableWidth(const TableMetrics &metrics, int channelCount)
{
    return metrics.Margin + ColumnPositions(channelCount).constLast() * metrics.CharWidth +
           metrics.FieldWidth;
}

QString FitText(const QString &text, double room, TextStyle style, const TextWidth &width)
{
    // A widest field fills its room exactly; rounding must not cut it.
    room += 1e-9 * std::max(1.0, std::abs(room));
    if (width(text, style) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The longest beginning that fits with the ellipsis after it.
    qsizetype fits = 0;
    // Halving keeps `fits` at a length that fits, or 0, and `tooLong` at one that does not. For 8
    // characters with room for 5 and the ellipsis: 4 fits, 6 does not, 5 fits, stop. With no room
    // at all the ellipsis alone is returned.
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (width(text.left(middle) + ellipsis, style) <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.left(fits) + ellipsis;
}

TableLayouter::TableLayouter(TableInput input, TableMetrics metrics, TableGeometry geometry,
                             TextWidth width)
    : input_(std::move(input))
    , metrics_(metrics)
    , geometry_(geometry)
    , width_(std::move(width))
    , columns_(ColumnPositions(input_.ChannelCount))
{
    const measure::Page &page = input_.Pages->At(input_.Page);
    const qsizetype start = page.FindRecord(input_.From);
    if (start < 0)
        return; // no such record: the head block alone
    // The range ends just before record To + 1, so lines between the two records still belong to
    // it; when that record is not found it runs to the page's last line.
    const qsizetype next = page.FindRecord(input_.To + 1, start);
    line_ = start;
    end_ = next < 0 ? page.LineCount() - 1 : next - 1;
}

void TableLayouter::SetPrintOrigin(double top)
{
    originTop_ = top;
    usableHeight_ = geometry_.PrintableHeight - top;
}

void TableLayouter::Rule(TablePage &page, double y, int width) const
{
    const double x1 = std::min(geometry_.PaperWidth - metrics_.Margin, geometry_.PrintableWidth);
    page.Rules.append({metrics_.Margin, x1, y, width});
}

void TableLayouter::PrintPageHead(TablePage &page) const
{
    const double m = metrics_.Margin;
    const double right = geometry_.PrintableWidth;
    const double titleWidth = width_(input_.Title, TextStyle::Bold);
    page.Texts.append({input_.Title, m + (right - m - titleWidth) / 2.0, 0.0, TextStyle::Bold});
    const QString number = QStringLiteral("Page %1").arg(page.Number);
    page.Texts.append(
        {number, right - width_(number, TextStyle::Regular), 0.0, TextStyle::Regular});
    page.Texts.append({input_.Date, m, 0.0, TextStyle::Italic});
    for (int c = 1; c < columns_.size(); ++c)
        page.Texts.append({QStringLiteral("Chan %1").arg(c), m + columns_[c] * metrics_.CharWidth,
                           metrics_.LineHeight, TextStyle::Bold});
    Rule(page, 1.8 * metrics_.LineHeight, 3);
}

void TableLayouter::PrintFields(TablePage &page, const QString &line, double row) const
{
    const QStringList fields = SplitFields(line);
    const double y = RowY(row);
    auto columnX = [this](int c) { return metrics_.Margin + columns_[c] * metrics_.CharWidth; };
    for (int c = 0; c < columns_.size(); ++c) {
        if (fields[c].isEmpty())
            continue;
        // A field may run on over empty columns (the time stamp, the comment), never into the
        // next field nor off the page.
        int next = c + 1;
        while (next < columns_.size() && fields[next].isEmpty())
            ++next;
        const double end =
            next < columns_.size() ? columnX(next) - metrics_.Gap : geometry_.PrintableWidth;
        const double x = columnX(c);
        page.Texts.append(
            {FitText(fields[c], end - x, TextStyle::Regular, width_), x, y, TextStyle::Regular});
    }
}

void TableLayouter::HeadBlock(TablePage &page, int &row)
{
    // The head of the file's first page opens every table, whichever page is printed.
    const measure::Page &head = input_.Pages->At(0);
    for (qsizetype k = 0; k < head.LineCount(); ++k, ++row) {
        if (measure::IsRecordLine(head.Bytes(k)))
            break;
        if (head.IsSeparatorAt(k)) {
            Rule(page, RowY(row), 1);
            continue;
        }
        const QString line = head.Line(k);
        // The channel row is not printed, as the page head already names the channels, yet its row
        // stays blank because the loop still counts it.
        if (SplitFields(line).constFirst() != ChannelRow)
            PrintFields(page, line, row);
    }
}

TablePage TableLayouter::NextPage()
{
    TablePage page;
    page.Number = ++pageNumber_;
    SetPrintOrigin(0.0);
    PrintPageHead(page);
    SetPrintOrigin(2.0 * metrics_.LineHeight);
    int row = 0;
    if (!headDone_) {
        HeadBlock(page, row);
        headDone_ = true;
    }
    const measure::Page &lines = input_.Pages->At(input_.Page);
    const double h = metrics_.LineHeight;
    for (; line_ <= end_ && line_ < lines.LineCount(); ++line_, ++row) {
        // Leaves space at the foot: with line height 20 and usable height 1000, row 47 is placed
        // (50 * 20 = 1000) and row 48 goes to the next page, where line_ resumes. Row 0 is exempt;
        // otherwise a very low page would never take a line and LayoutTable would not end.
        if ((row + 3) * h > usableHeight_ && row > 0)
            return page;
        if (lines.IsSeparatorAt(line_)) {
            // A separator at the top of a page would only underline the page head.
            if (row > 0)
                Rule(page, RowY(row + 0.5), 1);
            // Drawn or not, a separator takes up a row.
            continue;
        }
        PrintFields(page, lines.Line(line_), row);
    }
    done_ = true;
    return page;
}

QList<TablePage> LayoutTable(const TableInput &input, const TableMetrics &metrics,
                             const TableGeometry &geometry, const TextWidth &width)
{
    QList<TablePage> pages;
    TableLayouter layouter(input, metrics, geometry, width);
    while (!layouter.Done())
        pages.append(layouter.NextPage());
    return pages;
}

} // namespace korvalen::printing
