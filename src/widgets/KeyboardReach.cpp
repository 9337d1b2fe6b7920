#include "widgets/KeyboardReach.h"

#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

namespace korvalen {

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

} // namespace korvalen
