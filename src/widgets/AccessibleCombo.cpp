#include "widgets/AccessibleCombo.h"

#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace korvalen {

namespace {

class AccessibleComboBox final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleComboBox(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        // A closed list changed with the arrow keys gets no focus event, and a screen reader
        // takes a list's own name and selection changes for echoes: the new entry is announced.
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
            if (box->hasFocus() && !box->view()->isVisible())
                Announce(box, box->currentText());
        });
    }

    QComboBox *Box() const { return static_cast<QComboBox *>(object()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return ComboBoxName(Box());
        case QAccessible::Value:
            return Box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view() && Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = Box()->isEditable();
        return s;
    }

    // With a name of its own the list is not labelled by a heading beside it as well (a
    // screen reader prefers the label, and "Primary Electrode Details" says less than "Type
    // channel 1").
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        if (Box()->accessibleName().isEmpty())
            return all;
        decltype(all) kept;
        for (const auto &r : all) {
            if (!(r.second & QAccessible::Label))
                kept.append(r);
        }
        return kept;
    }

    // The popup list, as Qt's own interface has it, so that its entries are read when it opens.
    int childCount() const override { return Box()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index != 0 || !Box()->view())
            return nullptr;
        return QAccessible::queryAccessibleInterface(Box()->view());
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(),
                QAccessibleActionInterface::setFocusAction()};
    }
    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::showMenuAction() ||
            name == QAccessibleActionInterface::pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

    // The text interface: the entry shown, read-only.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString shown = Box()->currentText();
        start = std::clamp(start, 0, static_cast<int>(shown.size()));
        end = end < 0 ? static_cast<int>(shown.size())
                      : std::clamp(end, start, static_cast<int>(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Box()->currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

QAccessibleInterface *ComboBoxFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QComboBox"))
        return new AccessibleComboBox(static_cast<QComboBox *>(object));
    // The window's announcements (Announce): a notification named by its text.
    if (className == QLatin1String("QWidget") && object->property(AnnouncerProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

namespace {

// "Port &Setting:" is heard as "Port Setting".
QString SpokenCaption(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString ComboBoxName(const QComboBox *box)
{
    if (!box->accessibleName().isEmpty())
        return SpokenCaption(box->accessibleName());
    for (const QLabel *label : box->window()->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return SpokenCaption(label->text());
    }
    return {};
}

void InstallAccessibleComboBoxes()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ComboBoxFactory);
}

} // namespace korvalen
