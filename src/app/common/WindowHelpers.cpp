#include "app/common/WindowHelpers.h"

#include "app/common/TabStops.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace korvalen {

void CentreForm(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

void CentreInParent(QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    if (!parent)
        return;
    control->move((parent->width() - control->width()) / 2, control->y());
}

void SetTopmost(QWidget *window)
{
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setGeometry(geometry);
    if (visible)
        window->show();
}

void WaitMilliseconds(int milliseconds)
{
    if (milliseconds <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // A coarse timer (Qt's choice for long intervals) may fire a little early: wait again for
    // whatever is left, so that the wait is never shorter than asked.
    QElapsedTimer elapsed;
    elapsed.start();
    for (qint64 left = milliseconds; left > 0; left = milliseconds - elapsed.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void SetTabStops(const QList<int> &widths, QWidget *control)
{
    QList<qreal> positions;
    const QFont font = control->font();
    for (const int stop : TabStopDialogUnits(widths, font))
        positions.append(DialogUnitsToPixels(stop, font));
    auto apply = [&](QTextDocument *document) {
        QTextOption option = document->defaultTextOption();
        QList<QTextOption::Tab> tabs;
        for (const qreal p : positions)
            tabs.append(QTextOption::Tab(p, QTextOption::LeftTab));
        option.setTabs(tabs);
        document->setDefaultTextOption(option);
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        apply(plain->document());
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        apply(rich->document());
    } else if (auto *list = qobject_cast<QAbstractItemView *>(control)) {
        // A list box: its delegate expands the TABs of every line to these stops.
        list->setProperty(TabStopsProperty, QVariant::fromValue(positions));
        list->viewport()->update();
    }
}

void MakeValueLabel(QLabel *label, const QString &caption)
{
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(caption);
    label->setAccessibleDescription(label->text());
}

void SetValueText(QLabel *label, const QString &text, const QString &fullValue)
{
    label->setText(text);
    const QString &heard = fullValue.isEmpty() ? text : fullValue;
    // The read ticks rewrite unchanged values several times a second; a screen reader is told
    // only of real changes.
    if (label->accessibleDescription() != heard)
        label->setAccessibleDescription(heard);
}

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace korvalen
