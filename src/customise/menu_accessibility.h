#pragma once

namespace nowstrip {

// Lets assistive tools see each slider row of the menu as one named item holding its slider.
// Safe to call any number of times.
void install_menu_accessibility();

} // namespace nowstrip
