/*
 * Turns a set of reasons, kept as bits, into hide() and show() calls on one window. A changed
 * reason, the end of the outermost modal and the wish timer's timeout lead to apply(), which works
 * the outcome out afresh from the shared state.
 */
#include "strip_visibility.h"

#include <QWidget>

namespace nowstrip {

namespace {

unsigned bit(StripVisibility::Reason reason) {
    return 1U << static_cast<unsigned>(reason);
}

} // namespace

StripVisibility::StripVisibility(QWidget* hidden_window)
    : window(hidden_window) {
    wish.setSingleShot(true);
    // At least the promised time: a coarse timer may end up to 5 % early.
    wish.setTimerType(Qt::PreciseTimer);
    wish.setInterval(SHOWN_FOR_MS);
    QObject::connect(&wish, &QTimer::timeout, [this] { apply(); });
}

void StripVisibility::set(Reason reason, bool hide) {
    if (hide)
        reasons |= bit(reason);
    else
        reasons &= ~bit(reason);
    // Hidden on purpose: the user's last wish was this one.
    if (reason == Reason::shortcut && hide)
        wish.stop();
    apply();
}

void StripVisibility::show_for_a_while() {
    reasons &= ~bit(Reason::shortcut);
    wish.start();
    apply();
    if (!window->isVisible())
        window->show();
}

void StripVisibility::begin_modal() {
    ++modal_depth;
}

void StripVisibility::end_modal() {
    --modal_depth;
    if (modal_depth == 0)
        apply();
}

void StripVisibility::apply() {
    // Idle has bit 1, fullscreen 2, shortcut 4. With reasons at 5 and the wish running, idle is
    // silenced but the shortcut still hides.
    const bool by_rules = (reasons & ~bit(Reason::shortcut)) != 0 && !wish.isActive();
    const bool wanted_hidden = by_rules || (reasons & bit(Reason::shortcut)) != 0;
    if (wanted_hidden && !hid) {
        // hid stays false on this return, so end_modal() can try the hide again.
        if (modal_depth > 0 || !window->isVisible())
            return;
        hid = true;
        window->hide();
    } else if (!wanted_hidden && hid) {
        hid = false;
        window->show();
    }
}

} // namespace nowstrip
