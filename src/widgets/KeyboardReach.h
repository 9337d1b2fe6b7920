// How the keyboard and a screen reader reach what the windows show: announcements, groups of
// value labels with one Tab stop, the focus on a page shown, access keys shared by a tab and a
// menu, and the Alt key that served an access key.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QMenu;
class QMenuBar;
class QTabBar;
class QWidget;

namespace korvalen {

// Tells a screen reader something that happened away from the focus (a record stored, a search
// result, an entry chosen in a closed list): the window of `where` shows a notification of that
// text to assistive technology alone, which a screen reader speaks at once. Nothing is drawn
// and the focus stays where it is.
void Announce(QWidget *where, const QString &text);
// The widget that carries a window's announcements (made on first use): accessible role
// Notification, its last announcement as its name.
QWidget *AnnouncerOf(QWidget *window);
inline constexpr char AnnouncerProperty[] = "korvalenAnnouncer";

// Value labels that the keyboard can reach: the group is one stop of the Tab chain (the cell
// last visited), and the arrow keys, Home and End move between its cells, row by row, skipping
// the cells that are hidden. A cell with the focus is framed. `rows` lists the cells row by row;
// a null cell is a gap. Owned by `parent`.
class ValueGrid final : public QObject
{
public:
    ValueGrid(QObject *parent, QList<QList<QLabel *>> rows);
    QLabel *EntryCell() const { return entry_; }
    // The first shown cell becomes the Tab stop again (a page shown afresh).
    void Reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Shown(const QLabel *cell) const;
    void MoveTo(QLabel *cell);
    QLabel *Step(int row, int column, int rowStep, int columnStep) const;

    QList<QList<QLabel *>> rows_;
    QLabel *entry_ = nullptr;
};

// Gives the focus to the first control of `page` that the Tab key would reach, and announces
// `announcement` (the window's new caption), so that a screen reader tells where the user now
// is; both happen when the event loop next runs. True when there is such a control.
bool FocusFirstControl(QWidget *page, const QString &announcement = {});

// One access key for a tab and a menu of the same window ("&Text" and "&Tools"): it selects the
// tab while the focus is on the tab bar and another tab is chosen, and opens the menu otherwise
// (the toolkit would take turns between the two, so that every second press did nothing the
// user asked for).
void ShareAccessKey(QTabBar *tabs, int tab, QMenuBar *bar, QMenu *menu);

// Keeps a released Alt key from opening the menu bar after it served an access key or a
// shortcut (Alt+M, Alt+B): only an Alt pressed and released alone opens the menu bar. Installed
// once on the application (it wraps the application's style).
void KeepAltForAccessKeys();

} // namespace korvalen
