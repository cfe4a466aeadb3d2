#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QMenu;

namespace nowstrip {

// A checkable menu entry (a font family) that assistive tools hear as a check box, checked or
// not, so a listener knows which one is the current choice.
class ChoiceEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChoiceEntryAccessible(QMenu* menu, QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

} // namespace nowstrip
