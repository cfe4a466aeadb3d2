#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleObject>

class QAction;
class QMenu;

namespace nowstrip {

class SliderRow;

// A menu entry that the toolkit's own menu item cannot describe. A slider row is one menu item,
// named by its label, that carries the slider's value and holds the slider (MenuSliderAccessible).
// A choice is a check box, checked or not, named by its whole name, that can be pressed.
class MenuEntryAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit MenuEntryAccessible(QAction* entry);

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QAction* entry() const;
    QMenu* menu() const;
    // Null for a choice.
    SliderRow* row() const;
    QAccessibleInterface* slider() const;
};

} // namespace nowstrip
