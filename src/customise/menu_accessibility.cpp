#include "menu_accessibility.h"

#include "menu_slider_accessible.h"
#include "slider_row.h"
#include "slider_row_accessible.h"

#include <QAccessible>
#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

namespace {

QAccessibleInterface* menu_factory(const QString&, QObject* object) {
    if (auto* action = qobject_cast<QWidgetAction*>(object)) {
        if (SliderRow::of(action))
            return new SliderRowAccessible(action);
    } else if (auto* slider = qobject_cast<QSlider*>(object)) {
        if (SliderRow::of(slider))
            return new MenuSliderAccessible(slider);
    }
    return nullptr;
}

} // namespace

void install_menu_accessibility() {
    QAccessible::installFactory(menu_factory);
}

} // namespace nowstrip
