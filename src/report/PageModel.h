// A list page as a list box shows it: a small model over the page's lines (which stay bytes
// until a line is drawn) and a delegate that draws each line with its TABs expanded to the
// view's tab stops, all items of one size.
#pragma once

#include "measurefile/ReportPages.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace korvalen::report {

class PageModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    PageModel(const measure::PageSet &pages, int page, QObject *parent = nullptr);

    int PageIndex() const { return page_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Tells the views about the lines added to the page since the last call, or starts them
    // afresh when the page was emptied.
    void Sync();

private:
    const measure::PageSet &pages_;
    int page_;
    int shown_ = 0;
};

class TabbedLineDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Room for a separator line of 200 "-": the longest line a list shows whole.
    static constexpr int ShownColumns = 200;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvalen::report
