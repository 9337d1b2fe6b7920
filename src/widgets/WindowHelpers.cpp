/*
 * Places windows, waits without blocking the event loop, sets tab stops, names value labels for
 * assistive technology, finds readable colours and holds a window to an outer size. Most of the
 * functions stand alone and act at once on the widget passed in. Value labels carry their state on
 * themselves, as dynamic properties that MakeValueLabel fills and SetValueText compares and
 * updates. ReadableOn rests on the luminance helpers through ContrastRatio. FixedOuterSize is the
 * one object that lives on, filtering its window's events to correct the size as the frame becomes
 * known.
 */
#include "widgets/WindowHelpers.h"

#include "common/TabStops.h"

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
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace korvalen {

void CentreForm(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The whole screen counts, panels included. On a screen that starts at x = 1920 and is 1920
    // wide, a window 800 wide goes to 1920 + 560 = 2480.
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
    // Only x changes. A control wider than its parent gets a negative x and sticks out equally on
    // both sides.
    control->move((parent->width() - control->width()) / 2, control->y());
}

void SetTopmost(QWidget *window)
{
    // Both are read first because changing a window flag hides the window and may lose its place;
    // it is shown again only if it was visible before.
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
        // The nested loop keeps delivering input, timers and paints, so slots can run, and even
        // call the waiting code again, before this returns.
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void SetTabStops(const QList<int> &widths, QWidget *control)
{
    const QList<qreal> positions = TabStopPixels(widths, control->font());
    auto apply = [&](QTextDocument *document) {
        // Starts from the document's present option, so that wrapping and alignment survive and
        // only the tabs are replaced.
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
        // Setting a dynamic property repaints nothing by itself.
        list->viewport()->update();
    }
}

namespace {

const char *const CaptionProperty = "korvalenCaption";
// The value last put into the accessible name, which can differ from the text shown.
const char *const HeardProperty = "korvalenHeard";

} // namespace

QString ValueName(const QString &caption, const QString &value)
{
    return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
}

void MakeValueLabel(QLabel *label, const QString &caption)
{
    // Without this a value holding "<" could be taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setProperty(CaptionProperty, caption);
    label->setProperty(HeardProperty, label->text());
    label->setAccessibleName(ValueName(caption, label->text()));
}

void SetValueText(QLabel *label, const QString &text, const QString &fullValue)
{
    if (label->text() != text)
        label->setText(text);
    // For a label named "Force", text "12" with full value "12 N" shows 12 and is named "Force: 12
    // N".
    const QString &heard = fullValue.isEmpty() ? text : fullValue;
    // The read ticks rewrite unchanged values several times a second; a screen reader is told
    // only of real changes.
    if (!label->property(CaptionProperty).isValid()) // named by hand: the name is the caption
        label->setProperty(CaptionProperty, label->accessibleName());
    else if (label->property(HeardProperty).toString() == heard)
        return;
    label->setProperty(HeardProperty, heard);
    label->setAccessibleName(ValueName(label->property(CaptionProperty).toString(), heard));
}

namespace {

// Undoes the sRGB curve: a channel from 0 to 255 becomes linear light from 0 to 1.
double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

} // namespace

// Runs from 1 for equal colours to 21 for black on white, whichever comes first. The 0.05 also
// keeps the divisor above zero on black; alpha is ignored.
double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &wanted, const QColor &background, double minimum)
{
    if (ContrastRatio(wanted, background) >= minimum)
        return wanted;
    // Towards white on a dark background, towards black on a light one, keeping the hue.
    const QColor target = Luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor from = wanted.toRgb();
    // A colour that had to move goes on to a comfortable margin above the minimum, so that it
    // reads as well as the desktop's own text rather than barely.
    const double goal = std::min(minimum + 2.5, ContrastRatio(target, background));
    // The first step that reaches the goal wins, so the colour moves no further than needed. With
    // a minimum of 4.5 on white the goal is min(7, 21) = 7. Step 40 is the target itself, which
    // meets the goal because the goal is capped at the target's own contrast.
    for (int step = 1; step <= 40; ++step) {
        const double t = step / 40.0;
        const QColor mixed(qRound(from.red() + (target.red() - from.red()) * t),
                           qRound(from.green() + (target.green() - from.green()) * t),
                           qRound(from.blue() + (target.blue() - from.blue()) * t));
        if (ContrastRatio(mixed, background) >= goal)
            return mixed;
    }
    return target;
}

// AltKeeper relies on this list: a key in it, pressed while Alt is held, does not count as a use
// of Alt.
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

FixedOuterSize::FixedOuterSize(QWidget *window, QSize outer)
    : QObject(window)
    , window_(window)
    , outer_(outer)
{
    // Replaces all flags, leaving out the maximise button. This hides a visible window, so build
    // the object before showing it.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
    QFont windowFont = window->font();
    windowFont.setPixelSize(11);
    window->setFont(windowFont);
    window->installEventFilter(this);
    Apply();
}

void FixedOuterSize::Apply()
{
    QSize frame(0, 0);
    // Until the window is shown the frame counts as zero, and the client area takes the full outer
    // size.
    if (const QWindow *handle = window_->windowHandle(); handle && window_->isVisible()) {
        const QMargins margins = handle->frameMargins();
        frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    // An outer size of 400 x 300 with side margins of 1 each, 30 above and 1 below leaves 398 x
    // 269.
    const QSize client = outer_ - frame;
    if (client != client_) {
        // Stored before the size is set, because the Resize event that follows is checked against
        // it.
        client_ = client;
        window_->setFixedSize(client);
    }
}

bool FixedOuterSize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            Apply();
            // Some window managers report the frame only after the window is mapped.
            QTimer::singleShot(0, this, &FixedOuterSize::Apply);
            break;
        case QEvent::Move:
            Apply();
            break;
        case QEvent::Resize:
            // Ends after one correction, as the next Resize event finds the sizes equal. A
            // minimised window is left alone.
            if (!window_->isMinimized() && window_->size() != client_)
                window_->resize(client_);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvalen
