/*
 * Keeps the program's global key combination through a grab that grab_key gets from the platform.
 * take first asks whether the session allows grabs at all, then tries the new keys and falls back
 * to the earlier ones on refusal. Each press comes back through the grab's callback as the pressed
 * signal, and refusal_text words a failed outcome for the user. After every take, `held` is empty
 * exactly when `grab` is.
 */
#include "global_shortcut.h"

#include <QGuiApplication>

namespace nowstrip {

GlobalShortcut::GlobalShortcut(QObject* parent)
    : QObject(parent) {}

GlobalShortcut::~GlobalShortcut() = default;

QString GlobalShortcut::unavailable() {
#ifdef Q_OS_WIN
    return {};
#else
    // An X client under Wayland (XWayland) may grab keys, but never gets those pressed in
    // another program's window.
    if (QGuiApplication::platformName() == QLatin1String("wayland") ||
        qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return QStringLiteral("under Wayland");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("on this display");
    return {};
#endif
}

GlobalShortcut::Outcome GlobalShortcut::take(const QKeySequence& keys) {
    if (keys.isEmpty()) {
        grab.reset();
        held = QKeySequence();
        return Outcome::taken;
    }
    // This refusal and the next return before `grab` and `held` are touched, so the present
    // shortcut goes on working.
    if (!available())
        return Outcome::unavailable;
    const QKeyCombination wanted = keys[0];
    if (wanted.key() == Qt::Key_unknown || wanted.key() == 0)
        return Outcome::unusable;
    // Let go first: the same combination taken again must not count as held by another.
    std::unique_ptr<KeyGrab> before = std::move(grab);
    Outcome outcome = Outcome::taken;
    grab = grab_key(
        wanted, [this] { Q_EMIT pressed(); }, outcome);
    if (grab) {
        // Stores the first combination only: for Ctrl+K, Ctrl+L the held keys are Ctrl+K.
        held = QKeySequence(wanted);
        return Outcome::taken;
    }
    if (!held.isEmpty()) {
        // A separate outcome, so the caller still learns why the new keys were refused.
        Outcome again = Outcome::taken;
        grab = grab_key(
            held[0], [this] { Q_EMIT pressed(); }, again);
        if (!grab)
            held = QKeySequence();
    }
    return outcome;
}

QString refusal_text(GlobalShortcut::Outcome outcome, const QKeySequence& keys) {
    const QString name = keys.toString(QKeySequence::NativeText);
    switch (outcome) {
    case GlobalShortcut::Outcome::held_elsewhere:
        return QStringLiteral("%1 is already in use by another program.").arg(name);
    case GlobalShortcut::Outcome::unusable:
        return QStringLiteral("%1 cannot be used as a shortcut.").arg(name);
    case GlobalShortcut::Outcome::unavailable:
        return QStringLiteral("Shortcuts are not available in this session.");
    case GlobalShortcut::Outcome::taken:
        break;
    }
    return {};
}

#if !defined(NOWSTRIP_X11) && !defined(Q_OS_WIN)
std::unique_ptr<KeyGrab> grab_key(QKeyCombination, std::function<void()>,
                                  GlobalShortcut::Outcome& outcome) {
    // Must be set, because take starts from `taken` and would otherwise report success without a
    // grab.
    outcome = GlobalShortcut::Outcome::unavailable;
    return nullptr;
}
#endif

} // namespace nowstrip
