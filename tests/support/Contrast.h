// The contrast of every text of a window, from the colours its widgets paint with: the
// foreground role of each widget against the background it stands on (its own where it paints
// one, else that of the nearest ancestor that does), in the active and the inactive state.
// Disabled and hidden widgets are left out. The desktop palettes tested are a light one (the
// style's own) and two dark ones, as the Breeze dark and Adwaita dark themes give them.
#pragma once

#include "widgets/WindowHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvalen::test {

inline QPalette DarkPalette(QColor window, QColor base, QColor text, QColor button,
                            QColor highlight)
{
    QPalette p(button, window);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, text.darker(160));
        p.setColor(group, QPalette::Light, window.lighter(150));
        p.setColor(group, QPalette::Midlight, window.lighter(125));
        p.setColor(group, QPalette::Mid, window.darker(120));
        p.setColor(group, QPalette::Dark, window.darker(150));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    const QColor greyed = text.darker(220);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, greyed);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    return p;
}

// The desktops tested, by name: the palettes are made when a test runs (they need the
// application object, which the test parameters come before).
inline const std::vector<std::string> &DesktopNames()
{
    static const std::vector<std::string> names{"light", "Breeze dark", "Adwaita dark"};
    return names;
}

inline QPalette DesktopPalette(const std::string &name)
{
    if (name == "Breeze dark")
        return DarkPalette(QColor(0x31, 0x36, 0x3B), QColor(0x23, 0x26, 0x29),
                           QColor(0xEF, 0xF0, 0xF1), QColor(0x31, 0x36, 0x3B),
                           QColor(0x3D, 0xAE, 0xE9));
    if (name == "Adwaita dark")
        return DarkPalette(QColor(0x35, 0x35, 0x35), QColor(0x2D, 0x2D, 0x2D),
                           QColor(0xEE, 0xEE, 0xEC), QColor(0x3A, 0x3A, 0x3A),
                           QColor(0x15, 0x53, 0x9E));
    return QApplication::style()->standardPalette();
}

inline std::string DesktopTestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param;
    std::erase(name, ' ');
    return name;
}

// The desktop's palette for the time of a test.
class DesktopColours
{
public:
    explicit DesktopColours(const std::string &name)
        : before_(QApplication::palette())
    {
        QApplication::setPalette(DesktopPalette(name));
    }
    ~DesktopColours() { QApplication::setPalette(before_); }
    DesktopColours(const DesktopColours &) = delete;
    DesktopColours &operator=(const DesktopColours &) = delete;

private:
    QPalette before_;
};

struct LowContrast
{
    std::string Where;
    double Ratio;
};

inline void PrintTo(const LowContrast &l, std::ostream *os)
{
    *os << l.Where << " " << l.Ratio << ":1";
}

// The background a widget's text stands on.
inline QColor BackgroundOf(const QWidget *widget, QPalette::ColorGroup group)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow() || w->testAttribute(Qt::WA_OpaquePaintEvent))
            return w->palette().color(group, w->backgroundRole());
    }
    return widget->palette().color(group, QPalette::Window);
}

inline std::string Describe(const QWidget *w, const QString &text)
{
    return (w->metaObject()->className() + QStringLiteral(" ") + w->objectName() +
            QStringLiteral(" \"") + text.left(30) + QStringLiteral("\""))
        .toStdString();
}

// Every text of `window` below `minimum` contrast.
inline std::vector<LowContrast> LowContrastTexts(const QWidget *window, double minimum = 4.5)
{
    std::vector<LowContrast> low;
    QList<const QWidget *> widgets{window};
    for (const QWidget *w : window->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : widgets) {
        if (!w->isEnabled() || (w != window && !w->isVisibleTo(window)))
            continue;
        QString text;
        QPalette::ColorRole fg = QPalette::WindowText;
        QColor bg;
        bool own = false; // the widget paints its own background
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            text = label->text();
            fg = label->foregroundRole();
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            text = edit->text().isEmpty() ? edit->accessibleName() : edit->text();
            fg = QPalette::Text;
            own = true;
        } else if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
                   qobject_cast<const QAbstractItemView *>(w)) {
            text = w->accessibleName();
            fg = QPalette::Text;
            own = true;
        } else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
            text = box->currentText();
            fg = QPalette::ButtonText;
            own = true;
        } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
            text = static_cast<const QAbstractButton *>(w)->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            text = button->text();
            fg = QPalette::ButtonText;
            own = true;
        } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            text = group->title();
        } else if (qobject_cast<const QTabBar *>(w)) {
            text = QStringLiteral("tabs");
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor front = w->palette().color(group, fg);
            if (own) {
                const QPalette::ColorRole back =
                    fg == QPalette::Text ? QPalette::Base : QPalette::Button;
                bg = w->palette().color(group, back);
            } else {
                bg = BackgroundOf(w, group);
            }
            const double ratio = ContrastRatio(front, bg);
            if (ratio < minimum)
                low.push_back({Describe(w, text), ratio});
        }
    }
    return low;
}

} // namespace korvalen::test
