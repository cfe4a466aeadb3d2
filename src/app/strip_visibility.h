#pragma once

#include <QTimer>

class QWidget;

namespace nowstrip {

// Who may keep the strip out of sight: the two Hide rules and the shortcut. Hidden while any of
// them says so, shown again where it was once none does; only a window hidden here is shown here.
// Nothing hides while a menu or dialog of the window is open.
class StripVisibility {
public:
    enum class Reason { idle, fullscreen, shortcut };
    // How long the user's wish to see the strip outweighs the Hide rules.
    static constexpr int SHOWN_FOR_MS = 5000;

    explicit StripVisibility(QWidget* window);
    StripVisibility(const StripVisibility&) = delete;
    StripVisibility& operator=(const StripVisibility&) = delete;

    void set(Reason reason, bool hide);
    // The user asked for the strip: shown now, whatever the Hide rules say, for SHOWN_FOR_MS.
    void show_for_a_while();
    void begin_modal();
    void end_modal();

private:
    void apply();

    QWidget* window;
    unsigned reasons = 0;
    // Started only by the user's wish; its end lets the Hide rules have their say again.
    QTimer wish;
    bool hid = false;
    int modal_depth = 0;
};

} // namespace nowstrip
