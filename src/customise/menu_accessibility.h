#pragma once

class QAction;
class QMenu;

namespace nowstrip {

// Lets assistive tools see each slider row of the menu as one named item holding its slider.
// Safe to call any number of times.
void install_menu_accessibility();

// A submenu of checkable entries, each marked with mark_as_choice, whose tools hear each entry as
// a check box, checked or not. Mark before the menu or entry is used.
void mark_as_choices(QMenu* menu);
void mark_as_choice(QAction* entry);

} // namespace nowstrip
