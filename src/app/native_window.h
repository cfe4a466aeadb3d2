#pragma once

class QRegion;
class QWidget;

namespace nowstrip {

// Where a top-level window takes the mouse. Only input is shaped, so what the window paints is
// never cut: on X11 through the input shape, on Windows by the painted pixels themselves (see
// MediaWidget::paintEvent), elsewhere by the toolkit's mask.
void set_input_region(QWidget& window, const QRegion& region);

// Keeps a window that is about to be shown out of the desktop's task list and pager, as a tool
// window is on Windows. Called before each showing: a window manager forgets it on hiding.
void keep_off_task_list(QWidget& window);

} // namespace nowstrip
