/*
 * Presents a row's slider to assistive tools as a value with a range, placed under the row's menu
 * entry. Readings come straight from the QSlider, while a write goes through SliderRow so that it
 * starts the row's delayed commit.
 */
#include "menu_slider_accessible.h"

#include "slider_row.h"

#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

MenuSliderAccessible::MenuSliderAccessible(QSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QSlider* MenuSliderAccessible::slider() const {
    return static_cast<QSlider*>(widget());
}

// The row is found as the slider's parent widget, so the slider must stay its direct child.
SliderRow* MenuSliderAccessible::row() const {
    return SliderRow::of(slider());
}

QAccessibleInterface* MenuSliderAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(row()->action());
}

QAccessible::State MenuSliderAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // The menu keeps the keyboard and hands the arrows on to the highlighted row.
    s.focusable = true;
    s.focused = row()->menu()->isVisible() && row()->highlighted();
    return s;
}

void* MenuSliderAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant MenuSliderAccessible::currentValue() const {
    return slider()->value();
}

void MenuSliderAccessible::setCurrentValue(const QVariant& value) {
    // The slider clamps the position to its range: with a maximum of 100, 130 becomes 100. A
    // position equal to the present one starts no commit.
    row()->adjust_to(value.toInt());
}

QVariant MenuSliderAccessible::maximumValue() const {
    return slider()->maximum();
}

QVariant MenuSliderAccessible::minimumValue() const {
    return slider()->minimum();
}

QVariant MenuSliderAccessible::minimumStepSize() const {
    return slider()->singleStep();
}

} // namespace nowstrip
