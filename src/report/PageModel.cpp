/*
 * Serves the lines of one page to list views and paints them with their TABs expanded. The model
 * holds no text: it remembers in shown_ how many rows the views know of and reads a line from the
 * page when it is asked for. Lines added to the page reach the views at the next Sync. The
 * delegate lets the style draw the item without its text, then places the segments between TABs at
 * the stops kept as a property of the view.
 */
#include "report/PageModel.h"

#include "common/TabStops.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace korvalen::report {

namespace {

constexpr int Margin = 2;

} // namespace

PageModel::PageModel(const measure::PageSet &pages, int page, QObject *parent)
    : QAbstractListModel(parent)
    , pages_(pages)
    , page_(page)
{
    Sync();
}

int PageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_;
}

QVariant PageModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || page_ >= pages_.PageCount())
        return {};
    const measure::Page &page = pages_.At(page_);
    // The page can have been emptied since the last Sync, so a row below shown_ need not exist any
    // more.
    if (index.row() >= page.LineCount())
        return {};
    return page.Line(index.row());
}

// Only the counts are compared: with 10 rows shown and 13 lines in the page, rows 10 to 12 are
// inserted. An emptied page therefore needs a Sync before it is refilled, or the views keep rows
// they take for unchanged.
void PageModel::Sync()
{
    const qsizetype lines = page_ < pages_.PageCount() ? pages_.At(page_).LineCount() : 0;
    const int count = static_cast<int>(std::min<qsizetype>(lines, INT_MAX));
    if (count < shown_) {
        beginResetModel();
        shown_ = count;
        endResetModel();
    } else if (count > shown_) {
        beginInsertRows({}, shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }
}

void TabbedLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *view = opt.widget;
    const QStyle *style = view ? view->style() : QApplication::style();
    // The background, the selection and the focus frame; the text is drawn below.
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);

    const QList<qreal> stops =
        view ? view->property(TabStopsProperty).value<QList<qreal>>() : QList<qreal>();
    const QFontMetricsF metrics(opt.font);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal left = opt.rect.left() + Margin;
    const qreal right = opt.rect.right();
    const qreal baseline =
        opt.rect.top() + (opt.rect.height() - metrics.height()) / 2.0 + metrics.ascent();
    // Measured from the left margin, as the tab stops are. A TAB at the end of the text leaves
    // `from` equal to the size, which gives one empty segment and ends the loop.
    qreal x = 0;
    qsizetype from = 0;
    while (from <= text.size() && left + x <= right) {
        qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
        const qsizetype end = tab < 0 ? text.size() : tab;
        // No more of a long segment than can show.
        const qsizetype room = static_cast<qsizetype>(
            std::ceil((right - left - x) / std::max<qreal>(1.0, metrics.averageCharWidth())) + 2);
        const QString segment = text.mid(from, std::min(end - from, room));
        if (!segment.isEmpty()) {
            painter->drawText(QPointF(left + x, baseline), segment);
            x += metrics.horizontalAdvance(segment);
        }
        if (tab < 0)
            break;
        x = NextTabStop(x, stops);
        from = tab + 1;
    }
    painter->restore();
}

// Depends on the font alone, so no line is read to lay out the list.
QSize TabbedLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetricsF metrics(option.font);
    return QSize(
        static_cast<int>(std::ceil(metrics.horizontalAdvance(QLatin1Char('-')) * ShownColumns)) +
            2 * Margin,
        static_cast<int>(std::ceil(metrics.height())));
}

} // namespace korvalen::report
