#include "app/common/WindowHelpers.h"

#include "app/common/TabStops.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTabBar>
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
    const QList<qreal> positions = TabStopPixels(widths, control->font());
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

namespace {

const char *const CaptionProperty = "korvalenCaption";
const char *const HeardProperty = "korvalenHeard";

} // namespace

QString ValueName(const QString &caption, const QString &value)
{
    return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
}

void MakeValueLabel(QLabel *label, const QString &caption)
{
    label->setTextFormat(Qt::PlainText);
    label->setProperty(CaptionProperty, caption);
    label->setProperty(HeardProperty, label->text());
    label->setAccessibleName(ValueName(caption, label->text()));
}

void SetValueText(QLabel *label, const QString &text, const QString &fullValue)
{
    if (label->text() != text)
        label->setText(text);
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

QWidget *AnnouncerOf(QWidget *window)
{
    const QString name = QStringLiteral("korvalenAnnouncer");
    if (auto *existing = window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto *announcer = new QWidget(window);
    announcer->setObjectName(name);
    announcer->setProperty(AnnouncerProperty, true);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->setFocusPolicy(Qt::NoFocus);
    announcer->setGeometry(0, 0, 1, 1);
    announcer->hide();
    return announcer;
}

void Announce(QWidget *where, const QString &text)
{
    QWidget *window = where ? where->window() : nullptr;
    if (!window || text.isEmpty())
        return;
    QWidget *announcer = AnnouncerOf(window);
    // A screen reader speaks a notification when it comes into view: it leaves again at once,
    // ready for the next one.
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->lower();
    announcer->show();
    announcer->hide();
}

ValueGrid::ValueGrid(QObject *parent, QList<QList<QLabel *>> rows)
    : QObject(parent)
    , rows_(std::move(rows))
{
    for (const QList<QLabel *> &row : std::as_const(rows_)) {
        for (QLabel *cell : row) {
            if (!cell)
                continue;
            // Only the group's stop takes the focus: a label that may take it repaints twice
            // for every new text.
            cell->setFocusPolicy(Qt::NoFocus);
            cell->installEventFilter(this);
        }
    }
    Reset();
}

bool ValueGrid::Shown(const QLabel *cell) const
{
    return cell && cell->isVisibleTo(cell->window());
}

void ValueGrid::Reset()
{
    for (const QList<QLabel *> &row : std::as_const(rows_)) {
        for (QLabel *cell : row) {
            if (Shown(cell)) {
                MoveTo(cell);
                return;
            }
        }
    }
}

void ValueGrid::MoveTo(QLabel *cell)
{
    if (entry_ && entry_ != cell)
        entry_->setFocusPolicy(Qt::NoFocus);
    entry_ = cell;
    if (cell)
        cell->setFocusPolicy(Qt::StrongFocus);
}

QLabel *ValueGrid::Step(int row, int column, int rowStep, int columnStep) const
{
    for (;;) {
        row += rowStep;
        column += columnStep;
        if (row < 0 || row >= rows_.size())
            return nullptr;
        const QList<QLabel *> &cells = rows_[row];
        if (column < 0 || column >= cells.size()) {
            if (columnStep == 0)
                continue; // a shorter row: look further down or up
            return nullptr;
        }
        if (Shown(cells[column]))
            return cells[column];
    }
}

bool ValueGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QLabel *>(watched);
    if (!cell)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        MoveTo(cell);
        cell->setProperty("korvalenFrame", cell->frameStyle());
        cell->setProperty("korvalenLineWidth", cell->lineWidth());
        cell->setFrameStyle(QFrame::Box | QFrame::Plain);
        cell->setLineWidth(2);
        return false;
    case QEvent::FocusOut:
        if (cell->property("korvalenFrame").isValid()) {
            cell->setFrameStyle(cell->property("korvalenFrame").toInt());
            cell->setLineWidth(cell->property("korvalenLineWidth").toInt());
        }
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    int r = -1;
    int c = -1;
    for (int i = 0; i < rows_.size() && r < 0; ++i) {
        c = rows_[i].indexOf(cell);
        if (c >= 0)
            r = i;
    }
    if (r < 0)
        return false;
    QLabel *next = nullptr;
    switch (key->key()) {
    case Qt::Key_Left:
        next = Step(r, c, 0, -1);
        break;
    case Qt::Key_Right:
        next = Step(r, c, 0, 1);
        break;
    case Qt::Key_Up:
        next = Step(r, c, -1, 0);
        break;
    case Qt::Key_Down:
        next = Step(r, c, 1, 0);
        break;
    case Qt::Key_Home:
        next = Step(r, -1, 0, 1);
        break;
    case Qt::Key_End:
        next = Step(r, static_cast<int>(rows_[r].size()), 0, -1);
        break;
    default:
        return false;
    }
    if (next) {
        next->setFocusPolicy(Qt::StrongFocus);
        next->setFocus(Qt::TabFocusReason);
        MoveTo(next);
    }
    return true; // at an edge the focus stays where it is
}

bool FocusFirstControl(QWidget *page, const QString &announcement)
{
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(page)) {
            // Given once the page's own changes (texts, caret positions) have been told, so that
            // a screen reader takes the focus for what it is and speaks it.
            QTimer::singleShot(0, w, [w, announcement] {
                if (w->isVisible() && w->isEnabled())
                    w->setFocus(Qt::OtherFocusReason); // a box keeps its text unselected
                // A box whose text the page has just set is taken by a screen reader for a
                // box already focused, and then not presented: the page is told as well.
                Announce(w, announcement);
            });
            return true;
        }
    }
    return false;
}

namespace {

class SharedAccessKey final : public QObject
{
public:
    SharedAccessKey(QTabBar *tabs, int tab, QMenuBar *bar, QMenu *menu)
        : QObject(tabs)
        , tabs_(tabs)
        , tab_(tab)
        , bar_(bar)
        , menu_(menu)
        , key_(QKeySequence::mnemonic(menu->title()))
    {
        tabs->installEventFilter(this);
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !bar_ || !menu_)
            return false;
        if (static_cast<QShortcutEvent *>(event)->key() != key_)
            return false;
        // On the tabs the key selects its tab; pressed again there (the tab already chosen) it
        // opens the menu, so that the menu is never out of the key's reach.
        if (tabs_->hasFocus() && tabs_->currentIndex() != tab_)
            tabs_->setCurrentIndex(tab_);
        else
            bar_->setActiveAction(menu_->menuAction());
        return true;
    }

private:
    QTabBar *tabs_;
    int tab_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> menu_;
    QKeySequence key_;
};

} // namespace

void ShareAccessKey(QTabBar *tabs, int tab, QMenuBar *bar, QMenu *menu)
{
    new SharedAccessKey(tabs, tab, bar, menu);
}

namespace {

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

namespace {

// Whether the Alt key held down has served an access key or a shortcut (Alt+M, Alt+B), so that
// its release is no lone Alt. The screen reader's bridge holds key presses back until the
// reader has seen them and delivers them late, so the Alt press may reach the menu bar after
// the shortcut it served: the keeper therefore looks at what was used with Alt held, in
// whatever order it came, and the menu bar asks it, through the style, whether a released Alt
// may open it.
class AltKeeper final : public QObject
{
public:
    using QObject::QObject;
    bool AltServedAKey() const { return used_; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Alt && IsAltHeld(key->modifiers()) &&
                !IsModifierKey(key->key()))
                used_ = true;
            break;
        }
        case QEvent::Shortcut: {
            const QKeySequence keys = static_cast<QShortcutEvent *>(event)->key();
            if (!keys.isEmpty() && (keys[0].keyboardModifiers() & Qt::AltModifier))
                used_ = true;
            break;
        }
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Forgotten once every filter has seen this release, the menu bar's included.
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && used_)
                QTimer::singleShot(0, this, [this] { used_ = false; });
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static bool IsAltHeld(Qt::KeyboardModifiers modifiers) { return modifiers & Qt::AltModifier; }

    bool used_ = false;
};

class AltKeyStyle final : public QProxyStyle
{
public:
    AltKeyStyle(QStyle *base, const AltKeeper *keeper)
        : QProxyStyle(base)
        , keeper_(keeper)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation && keeper_ && keeper_->AltServedAKey())
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    QPointer<const AltKeeper> keeper_;
};

} // namespace

void KeepAltForAccessKeys()
{
    static QPointer<AltKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new AltKeeper(qApp);
    qApp->installEventFilter(keeper);
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (base)
        QApplication::setStyle(new AltKeyStyle(base, keeper));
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

FixedOuterSize::FixedOuterSize(QWidget *window, QSize outer)
    : QObject(window)
    , window_(window)
    , outer_(outer)
{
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
    if (const QWindow *handle = window_->windowHandle(); handle && window_->isVisible()) {
        const QMargins margins = handle->frameMargins();
        frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    const QSize client = outer_ - frame;
    if (client != client_) {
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
