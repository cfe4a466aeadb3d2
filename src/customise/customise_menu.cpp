#include "customise_menu.h"

#include "family_order.h"
#include "menu_accessibility.h"
#include "slider_row.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace nowstrip {

namespace {

const QString MENU_STYLE = QStringLiteral("QMenu {\n"
                                          "    background-color: #1a1a1a;\n"
                                          "    border: 1px solid #444;\n"
                                          "    border-radius: 8px;\n"
                                          "    padding: 5px;\n"
                                          "}\n"
                                          "QMenu::item {\n"
                                          "    background-color: transparent;\n"
                                          "    padding: 6px 20px;\n"
                                          "    color: #e0e0e0;\n"
                                          "    border-radius: 4px;\n"
                                          "}\n"
                                          "QMenu::item:selected {\n"
                                          "    background-color: #333;\n"
                                          "    color: #ffffff;\n"
                                          "}\n"
                                          "QMenu::separator {\n"
                                          "    height: 1px;\n"
                                          "    background: #444;\n"
                                          "    margin: 4px 10px;\n"
                                          "}\n");

const QString LABEL_STYLE = QStringLiteral("color: #bbb;\n"
                                           "font-size: 11px;\n");

// The setting rows round their groove; the Width row's groove is square.
QString slider_style(bool rounded_groove) {
    return QStringLiteral("QSlider::groove:horizontal {\n"
                          "    height: 4px;\n"
                          "    background: #444;\n") +
           (rounded_groove ? QStringLiteral("    border-radius: 2px;\n") : QString()) +
           QStringLiteral("}\n"
                          "QSlider::handle:horizontal {\n"
                          "    background: #fff;\n"
                          "    width: 12px;\n"
                          "    margin: -4px 0;\n"
                          "    border-radius: 6px;\n"
                          "}\n");
}

// A lone "&" would mark a mnemonic and vanish from the shown name.
QString shown_name(const QString& name) {
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QLabel* row_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(LABEL_STYLE);
    return label;
}

// A row's action and slider, tied together before the slider first reports a value, so that
// assistive tools know them as the row from the start. The action's text is never drawn (its
// widget is); it names the row.
SliderRow* new_slider_row(QMenu* menu, const QString& label, std::function<void()> commit) {
    auto* action = new QWidgetAction(menu);
    action->setText(label);
    return new SliderRow(menu, action, new QSlider(Qt::Horizontal), std::move(commit));
}

void add_width_row(QMenu* menu, const CustomiseHooks& hooks) {
    SliderRow* slider_row = new_slider_row(menu, QStringLiteral("Width"), hooks.save);
    QWidgetAction* action = slider_row->action();
    auto* row = new QWidget();
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(15, 4, 15, 4);

    QSlider* slider = slider_row->slider();
    slider->setRange(400, 1200);
    slider->setValue(hooks.window->width());
    slider->setStyleSheet(slider_style(false));

    QWidget* window = hooks.window;
    QObject::connect(slider, &QSlider::valueChanged, window,
                     [window](int width) { window->resize(width, window->height()); });

    row_layout->addWidget(row_label(QStringLiteral("Width")));
    row_layout->addWidget(slider);
    action->setDefaultWidget(row);
    menu->addAction(action);
}

// The change handler of a setting row: the key it drives.
std::function<void(double, bool)> setting_handler(const CustomiseHooks& hooks, const char* key) {
    return [upd_set = hooks.upd_set, key](double value, bool commit) {
        upd_set(key, value, commit);
    };
}

void add_family_entries(QMenu* menu, const CustomiseHooks& hooks, const QString& current,
                        const QStringList& loaded_fonts) {
    for (const QString& family : menu_family_order(loaded_fonts)) {
        auto* entry = new QAction(shown_name(family), menu);
        // Before anything about it is announced, so assistive tools hear it as a choice.
        mark_as_choice(entry);
        entry->setCheckable(true);
        entry->setChecked(family == current);
        menu->addAction(entry);
        QObject::connect(
            entry, &QAction::triggered, hooks.window,
            [upd_set = hooks.upd_set, family] { upd_set("font", family.toStdString(), true); });
    }
}

QAction* add_choice(QMenu* menu, const QString& text, bool checked) {
    auto* entry = new QAction(shown_name(text), menu);
    mark_as_choice(entry);
    entry->setCheckable(true);
    entry->setChecked(checked);
    menu->addAction(entry);
    return entry;
}

void add_player_menu(QMenu* menu, const CustomiseHooks& hooks, const SettingsRecord& settings) {
    auto* player_menu = new QMenu(QStringLiteral("Player"), menu);
    mark_as_choices(player_menu);
    menu->addMenu(player_menu);

    const auto pinned = optional_text(settings, PLAYER_KEY);
    QAction* automatic = add_choice(player_menu, QStringLiteral("Automatic"), !pinned);
    QObject::connect(automatic, &QAction::triggered, hooks.window,
                     [choose = hooks.choose_player] { choose(std::nullopt); });

    std::vector<PlayerEntry> players = hooks.players;
    // A pinned player that is not running now is still shown, so the pin can be seen and undone.
    const bool pin_listed =
        std::any_of(players.begin(), players.end(),
                    [&](const PlayerEntry& player) { return pinned && player.app_id == *pinned; });
    if (pinned && !pin_listed)
        players.push_back({*pinned, *pinned});
    for (const PlayerEntry& player : players) {
        QAction* entry = add_choice(player_menu, player.name, pinned && player.app_id == *pinned);
        QObject::connect(entry, &QAction::triggered, hooks.window,
                         [choose = hooks.choose_player, id = player.app_id] { choose(id); });
    }
}

void add_switch(QMenu* menu, const QString& text, bool on, QObject* context,
                const std::function<void(bool)>& handler) {
    QAction* entry = menu->addAction(text);
    entry->setCheckable(true);
    entry->setChecked(on);
    QObject::connect(entry, &QAction::toggled, context, handler);
}

} // namespace

int slider_position(double value, int lowest, int highest) {
    // Clamping before the cast keeps huge stored values defined; it gives the same position as
    // truncating first, since both bounds are whole.
    const double scaled = value * SLIDER_FACTOR;
    if (std::isnan(scaled))
        return lowest;
    return static_cast<int>(std::clamp(scaled, double(lowest), double(highest)));
}

void add_slider(QMenu* menu, const QString& label, int lowest, int highest, double value,
                const std::function<void(double, bool)>& on_change,
                const std::function<void()>& on_release) {
    SliderRow* slider_row = new_slider_row(menu, label, on_release);
    QWidgetAction* action = slider_row->action();
    auto* row = new QWidget();
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(15, 4, 15, 4);
    row_layout->setSpacing(10);

    QSlider* slider = slider_row->slider();
    slider->setRange(lowest, highest);
    slider->setValue(slider_position(value, lowest, highest));
    slider->setFixedWidth(120);
    slider->setStyleSheet(slider_style(true));

    // Connected only now, so opening the menu changes and writes nothing.
    auto val_changed = [on_change](int position) {
        on_change(position / SLIDER_FACTOR, false);
    };
    QObject::connect(slider, &QSlider::valueChanged, menu, val_changed);

    row_layout->addWidget(row_label(label));
    row_layout->addWidget(slider);
    action->setDefaultWidget(row);
    menu->addAction(action);
}

QMenu* build_customise_menu(const CustomiseHooks& hooks, const SettingsRecord& settings,
                            const QStringList& loaded_fonts) {
    install_menu_accessibility();
    auto* menu = new QMenu(hooks.window);
    menu->setStyleSheet(MENU_STYLE);

    QMenu* layout_menu = menu->addMenu(QStringLiteral("Layout"));
    add_width_row(layout_menu, hooks);
    add_slider(layout_menu, QStringLiteral("Global Scale"), 50, 200,
               setting_real(settings, "scale"), setting_handler(hooks, "scale"), hooks.save);

    QMenu* type_menu = menu->addMenu(QStringLiteral("Typography"));
    add_slider(type_menu, QStringLiteral("Artist Size"), 50, 300,
               setting_real(settings, "artist_scale"), setting_handler(hooks, "artist_scale"),
               hooks.save);
    add_slider(type_menu, QStringLiteral("Title Size"), 50, 300,
               setting_real(settings, "title_scale"), setting_handler(hooks, "title_scale"),
               hooks.save);
    type_menu->addSeparator();
    auto* family_menu = new QMenu(QStringLiteral("Font Family"), type_menu);
    mark_as_choices(family_menu);
    type_menu->addMenu(family_menu);
    add_family_entries(family_menu, hooks, setting_text(settings, "font"), loaded_fonts);

    QMenu* look_menu = menu->addMenu(QStringLiteral("Appearance"));
    add_slider(look_menu, QStringLiteral("Opacity"), 20, 100, setting_real(settings, "opacity"),
               setting_handler(hooks, "opacity"), hooks.save);
    QAction* color = look_menu->addAction(QStringLiteral("Change Color..."));
    QObject::connect(color, &QAction::triggered, hooks.window, hooks.choose_color);
    add_switch(look_menu, QStringLiteral("Always on Top"), setting_flag(settings, "always_on_top"),
               hooks.window, hooks.set_always_on_top);
    add_switch(look_menu, QStringLiteral("Hide When Nothing Plays"),
               optional_flag(settings, HIDE_WHEN_IDLE_KEY), hooks.window, hooks.set_hide_when_idle);

    add_player_menu(menu, hooks, settings);

    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    QObject::connect(quit, &QAction::triggered, hooks.window, [] { QApplication::quit(); });
    return menu;
}

} // namespace nowstrip
