#include "menu_accessibility.h"

#include "choice_entry_accessible.h"
#include "choice_menu_accessible.h"
#include "menu_slider_accessible.h"
#include "slider_row.h"
#include "slider_row_accessible.h"

#include <QAccessible>
#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

namespace {

const char* const CHOICE_PROPERTY = "nowstrip_choice";

QAccessibleInterface* menu_factory(const QString&, QObject* object) {
    if (auto* action = qobject_cast<QWidgetAction*>(object)) {
        if (SliderRow::of(action))
            return new SliderRowAccessible(action);
    } else if (auto* entry = qobject_cast<QAction*>(object)) {
        auto* menu = qobject_cast<QMenu*>(entry->parent());
        if (entry->property(CHOICE_PROPERTY).toBool() && menu)
            return new ChoiceEntryAccessible(menu, entry);
    } else if (auto* slider = qobject_cast<QSlider*>(object)) {
        if (SliderRow::of(slider))
            return new MenuSliderAccessible(slider);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        if (menu->property(CHOICE_PROPERTY).toBool())
            return new ChoiceMenuAccessible(menu);
    }
    return nullptr;
}

} // namespace

void mark_as_choices(QMenu* menu) {
    menu->setProperty(CHOICE_PROPERTY, true);
}

void mark_as_choice(QAction* entry) {
    entry->setProperty(CHOICE_PROPERTY, true);
}

void install_menu_accessibility() {
    QAccessible::installFactory(menu_factory);
}

} // namespace nowstrip
