#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace nowstrip {

// The factory for what assistive tools see of the customisation menu: each slider row as one item
// holding its slider, and the entries of a ChoiceMenu as check boxes. Installed at start with the
// strip's interfaces (see install_accessibility); it makes them only for the menu's own objects.
QAccessibleInterface* menu_accessible(const QString& class_name, QObject* object);

} // namespace nowstrip
