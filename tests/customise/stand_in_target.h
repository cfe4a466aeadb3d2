/*
 * Implements CustomiseTarget on plain public fields, which a test fills before it builds a menu on
 * the object. The getters hand those fields back, and upd_set and some setters write to them, so a
 * test can read the outcome afterwards. The remaining setters do nothing and leave no trace to
 * check.
 */
#pragma once

// A window that stands in for the strip: settings, families and players as a test gives them;
// every change is only stored.

#include "customise_target.h"

#include <QWidget>

namespace nowstrip::testing {

class StandInTarget : public CustomiseTarget {
public:
    QWidget window;
    SettingsRecord record = DEFAULT_SETTINGS;
    QStringList families;
    std::vector<PlayerEntry> running;
    int commits = 0;

    QWidget* strip() override { return &window; }
    // This and font_families return references into the object, so it must outlive whatever holds
    // them; players returns a copy.
    const SettingsRecord& settings() const override { return record; }
    const QStringList& font_families() const override { return families; }
    std::vector<PlayerEntry> players() const override { return running; }
    void upd_set(const std::string& key, const SettingsRecord& value, bool commit) override {
        record[key] = value;
        // The value is stored either way; the count grows only for changes sent with commit set.
        commits += commit ? 1 : 0;
    }
    void set_width(int, bool) override {}
    void save() override {}
    void choose_color() override {}
    void choose_player(const std::optional<QString>&) override {}
    void set_always_on_top(bool) override {}
    void set_hide_when_idle(bool) override {}
    void set_tray_icon(bool) override {}
    bool tray_unavailable() const override { return no_tray; }
    void set_hide_over_fullscreen(bool) override {}
    QString set_shortcut(const QKeySequence&) override { return {}; }
    QString shortcut_unavailable() const override { return {}; }
    void come_forward() override {}
    bool starts_at_login() const override { return login; }
    void set_starts_at_login(bool on) override { login = on; }
    bool click_through() const override { return clicks_pass; }
    void set_click_through(bool on) override { clicks_pass = on; }
    // set_tray_icon leaves this flag alone, so only the test itself changes it.
    bool tray_shown() const override { return tray; }
    bool no_tray = false;
    bool login = false;
    bool clicks_pass = false;
    bool tray = false;
};

} // namespace nowstrip::testing
