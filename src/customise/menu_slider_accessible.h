#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class QSlider;

namespace nowstrip {

class SliderRow;

// The slider of a menu row: a child of the row's entry (MenuEntryAccessible), focused while the
// row is highlighted (the keyboard stays with the menu), and moved by a tool the way a user moves
// it, so the change is saved. Its label names it, as the label's buddy.
class MenuSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MenuSliderAccessible(QSlider* slider);

    QAccessibleInterface* parent() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QSlider* slider() const;
    SliderRow* row() const;
};

} // namespace nowstrip
