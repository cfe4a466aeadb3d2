// The fonts folder and the right-click customisation menu.
#include "media_widget.h"

#include "customise_menu.h"
#include "font_discovery.h"

#include <QColor>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

namespace nowstrip {

void MediaWidget::load_fonts() {
    // Appends to the list, so whatever loaded_fonts already holds stays in front of the families
    // found here.
    loaded_fonts += discover_fonts(base_path);
}

// The change shows at once whether or not it is committed: commit decides only whether the
// settings are written too. A caller can thus preview values with false and finish with true.
void MediaWidget::upd_set(const std::string& key, const SettingsRecord& value, bool commit) {
    settings[key] = value;
    if (commit)
        save();
    apply_style();
}

void MediaWidget::choose_color() {
    begin_modal();
    const QColor chosen = QColorDialog::getColor(QColor(setting_text(settings, "color")), this);
    end_modal();
    // A cancelled dialog returns an invalid colour, and the stored one then stays.
    if (chosen.isValid())
        upd_set("color", chosen.name().toStdString());
}

void MediaWidget::contextMenuEvent(QContextMenuEvent* event) {
    CustomiseHooks hooks;
    hooks.window = this;
    hooks.upd_set = [this](const std::string& key, const SettingsRecord& value, bool commit) {
        upd_set(key, value, commit);
    };
    hooks.save = [this] {
        save();
    };
    hooks.choose_color = [this] {
        choose_color();
    };
    // The players are read once per opening, so the menu lists those known at the right-click.
    for (const auto& player : worker->players())
        hooks.players.push_back(
            {QString::fromStdString(player.app_id), QString::fromStdString(player.name)});
    hooks.choose_player = [this](const std::optional<QString>& app_id) {
        choose_player(app_id);
    };
    hooks.set_always_on_top = [this](bool on) {
        set_always_on_top(on);
    };
    hooks.set_hide_when_idle = [this](bool on) {
        set_hide_when_idle(on);
    };
    const std::unique_ptr<QMenu> menu(build_customise_menu(hooks, settings, loaded_fonts));
    begin_modal();
    // Blocks in its own event loop while the hooks run, so the menu and the captured this need to
    // outlive the call.
    menu->exec(event->globalPos());
    end_modal();
}

} // namespace nowstrip
