/*
 * Chooses the accessible interface for a menu object by asking SliderRow, then ChoiceMenu, whether
 * it is theirs; any other object gets null.
 */
#include "menu_accessibility.h"

#include "choice_menu.h"
#include "choice_menu_accessible.h"
#include "menu_entry_accessible.h"
#include "menu_slider_accessible.h"
#include "slider_row.h"

#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

QAccessibleInterface* menu_accessible(const QString&, QObject* object) {
    // SliderRow::of accepts a row's action or its slider, so what is not the slider is the action.
    if (SliderRow* row = SliderRow::of(object)) {
        if (object == row->slider())
            return new MenuSliderAccessible(row->slider());
        return new MenuEntryAccessible(row->action());
    }
    if (ChoiceMenu::of(object))
        return new MenuEntryAccessible(static_cast<QAction*>(object));
    if (auto* menu = qobject_cast<ChoiceMenu*>(object))
        return new ChoiceMenuAccessible(menu);
    return nullptr;
}

} // namespace nowstrip
