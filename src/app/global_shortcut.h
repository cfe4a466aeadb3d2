#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <memory>

namespace nowstrip {

// A key combination held for this program by the platform.
class KeyGrab {
public:
    virtual ~KeyGrab() = default;
};

// The shortcut that shows and hides the strip, wherever the keyboard is: a passive grab on the
// root window on X11, a hot key on Windows. Only the sequence's first combination counts.
class GlobalShortcut : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        taken,
        // Another program holds the combination.
        held_elsewhere,
        // No key on this keyboard makes it, or the platform cannot take it.
        unusable,
        // This session gives no program a key of its own (Wayland).
        unavailable,
    };

    explicit GlobalShortcut(QObject* parent = nullptr);
    ~GlobalShortcut() override;

    static bool available() { return unavailable().isEmpty(); }
    // Why this session gives no program a key of its own, or nothing.
    static QString unavailable();
    // Takes `keys` instead of what is held now; an empty sequence lets go. What was held is kept
    // when `keys` cannot be taken.
    Outcome take(const QKeySequence& keys);
    const QKeySequence& keys() const { return held; }

Q_SIGNALS:
    void pressed();

private:
    std::unique_ptr<KeyGrab> grab;
    QKeySequence held;
};

// The platform's grab of `keys`, calling `pressed` on the GUI thread at each press; none, with
// `outcome` saying why, when it cannot be had.
std::unique_ptr<KeyGrab> grab_key(QKeyCombination keys, std::function<void()> pressed,
                                  GlobalShortcut::Outcome& outcome);

// The line the shortcut dialog shows for an outcome other than taken.
QString refusal_text(GlobalShortcut::Outcome outcome, const QKeySequence& keys);

} // namespace nowstrip
