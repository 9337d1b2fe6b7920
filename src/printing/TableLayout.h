// The printed report as a table: every page opens with a head (title, page number, date, the
// channel columns and a heavy rule), the first page with the head block of the file's first
// list page, then the record lines of the chosen range. Laid out as texts and rules at
// positions, without a widget or a device; TablePaint.h draws a page on any painter.
#pragma once

#include "measurefile/ReportPages.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvalen::printing {

// Text metrics of the print font, in the units of the page (device pixels on a device).
struct TableMetrics
{
    double LineHeight = 0.0; // h: 1.25 × the height of "ABCD"
    double Margin = 0.0;     // m: the width of "ABC"
    double CharWidth = 0.0;  // one column position (see ColumnPitch)
    double Gap = 0.0;        // the least room kept between a field and the next on its line
    double FieldWidth = 0.0; // the widest field the measurement files hold (12 characters)
};

// The sheet and the part of it the device prints on, in page units. The layout's origin is
// the printable area's top-left corner.
struct TableGeometry
{
    double PrintableWidth = 0.0;
    double PrintableHeight = 0.0;
    double PaperWidth = 0.0;
};

enum class TextStyle { Regular, Bold, Italic };

// The width of a text in the print font of that style, in page units.
using TextWidth = std::function<double(const QString &, TextStyle)>;

struct TableText
{
    QString Text;
    double X = 0.0;
    double Y = 0.0; // the top of the text
    TextStyle Style = TextStyle::Regular;
};

struct TableRule
{
    double X0 = 0.0;
    double X1 = 0.0;
    double Y = 0.0;
    int Width = 1; // device pixels
};

struct TablePage
{
    int Number = 1;
    QList<TableText> Texts;
    QList<TableRule> Rules;
};

struct TableInput
{
    const measure::PageSet *Pages = nullptr;
    int Page = 0;    // the list page printed
    qint64 From = 0; // the record range
    qint64 To = 0;
    int ChannelCount = 4;
    QString Title; // ReportTitle(..., "Table")
    QString Date;  // PrintDate(today)
};

constexpr double PrintPointSize = 9.0;
// The 8-channel table fits A4 and letter paper at about 7 pt; no sheet in use needs less.
constexpr double SmallestPrintPointSize = 5.0;
constexpr int MaxFields = 9;

// Nine texts: the line's TAB-separated fields in order, each trimmed of spaces; fields the
// line does not have are empty.
QStringList SplitFields(const QString &line);

// "4-Channel Korvalen - " + name + " Report: " + kind; a name of only blanks prints "Noname".
QString ReportTitle(int channelCount, const QString &projectName, const QString &kind);

// "dd-mmm-yyyy" with the English month, whatever the locale.
QString PrintDate(const QDate &date);

// The column positions of a variant, in character positions.
QList<int> ColumnPositions(int channelCount);

// One column position: the font's average character width, widened where the widest label
// (15 characters) or field (12) and a gap would not fit before the next column. The 8-channel
// columns are 11 positions apart, less than a field of digits in most faces.
double ColumnPitch(int channelCount, double charWidth, double labelWidth, double fieldWidth,
                   double gap);

// The width the columns take from the printable area's left edge: the margin, then up to the
// end of a widest field in the last column.
double TableWidth(const TableMetrics &metrics, int channelCount);

// The text cut to fit `room`, an ellipsis showing the cut; unchanged when it fits.
QString FitText(const QString &text, double room, TextStyle style, const TextWidth &width);

// Lays the table out one printed page at a time. The list pages are read by index on every
// call, so lines appended to them between calls (a recording going on) disturb nothing: the
// range was fixed when the layouter was made.
class TableLayouter
{
public:
    TableLayouter(TableInput input, TableMetrics metrics, TableGeometry geometry, TextWidth width);

    bool Done() const { return done_; }
    TablePage NextPage();

private:
    void PrintPageHead(TablePage &page) const;
    void SetPrintOrigin(double top);
    double RowY(double row) const { return originTop_ + row * metrics_.LineHeight; }
    void PrintFields(TablePage &page, const QString &line, double row) const;
    void Rule(TablePage &page, double y, int width) const;
    void HeadBlock(TablePage &page, int &row);

    TableInput input_;
    TableMetrics metrics_;
    TableGeometry geometry_;
    TextWidth width_;
    QList<int> columns_;
    double originTop_ = 0.0;
    double usableHeight_ = 0.0; // H: the page's height below the origin
    int pageNumber_ = 0;
    bool headDone_ = false;
    qsizetype line_ = 0; // the next record line to print
    qsizetype end_ = -1; // the last record line to print
    bool done_ = false;
};

// Every page at once (tests, benchmarks).
QList<TablePage> LayoutTable(const TableInput &input, const TableMetrics &metrics,
                             const TableGeometry &geometry, const TextWidth &width);

} // namespace korvalen::printing
