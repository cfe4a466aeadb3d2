#pragma once

#include "settings_record.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace nowstrip {

// A player the Player submenu offers.
struct PlayerEntry {
    QString app_id;
    QString name;
};

// The window a customisation menu belongs to: what the menu shows, and what its entries ask of
// it. Everything is called on the GUI thread while the menu is open.
class CustomiseTarget {
public:
    // The window itself: the menu's parent.
    virtual QWidget* strip() = 0;
    virtual const SettingsRecord& settings() const = 0;
    // The font families found at start, in the order found.
    virtual const QStringList& font_families() const = 0;
    // The players to offer, in join order.
    virtual std::vector<PlayerEntry> players() const = 0;

    // Stores a setting, writes the file when `commit` is set, re-applies the look.
    virtual void upd_set(const std::string& key, const SettingsRecord& value, bool commit) = 0;
    // The user widens or narrows the strip: resized at once; on `commit` the width and where the
    // strip stands are recorded and written.
    virtual void set_width(int width, bool commit) = 0;
    // Writes the file.
    virtual void save() = 0;
    // Why the settings could not be saved the last time, for the menu to say; empty while saving
    // works.
    virtual QString save_failure() const { return {}; }
    virtual void choose_color() = 0;
    // An application id to pin, or none for the automatic rule; saved.
    virtual void choose_player(const std::optional<QString>& app_id) = 0;
    // Applied at once and saved.
    virtual void set_always_on_top(bool on) = 0;
    virtual void set_hide_when_idle(bool on) = 0;
    virtual void set_tray_icon(bool on) = 0;
    // A tray was looked for, and this desktop has none.
    virtual bool tray_unavailable() const = 0;
    virtual void set_hide_over_fullscreen(bool on) = 0;
    // Takes the shortcut that shows and hides the strip (none when empty) and saves it; says why
    // it cannot be had, or nothing.
    virtual QString set_shortcut(const QKeySequence& keys) = 0;
    // Why this session gives no program a shortcut of its own ("under Wayland"), or nothing.
    virtual QString shortcut_unavailable() const = 0;
    // Shows the strip, even one hidden while nothing plays, and gives it the keyboard.
    virtual void come_forward() = 0;
    // Whether this copy of the program starts with the user's session, as the system says now.
    virtual bool starts_at_login() const = 0;
    virtual void set_starts_at_login(bool on) = 0;
    // The strip lets every click through to the windows beneath, for now: a second start turns
    // it off for the session.
    virtual bool click_through() const = 0;
    // Applied at once and saved.
    virtual void set_click_through(bool on) = 0;
    // The tray icon is there, with its menu: a way back to the strip.
    virtual bool tray_shown() const = 0;

protected:
    ~CustomiseTarget() = default;
};

} // namespace nowstrip
