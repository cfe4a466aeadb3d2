/*
 * Builds the strip's customise menu and refills the tray's menu from what a CustomiseTarget
 * reports at that moment. Each helper appends its entry, row or submenu with the present value and
 * connects it to the target, or to the application for Quit, so the menus keep no state of their
 * own beyond what they show. Sliders pass on their steps uncommitted and leave the commit to the
 * SliderRow. The handlers hold the target by reference, so it must live as long as they can run.
 */
#include "customise_menu.h"

#include "choice_menu.h"
#include "customise_target.h"
#include "family_dialog.h"
#include "family_order.h"
#include "shortcut_dialog.h"
#include "slider_row.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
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

// Square: a menu is an opaque window, and rounded corners would leave its dark square corners
// showing around them.
const QString MENU_STYLE = QStringLiteral("QMenu {\n"
                                          "    background-color: #1a1a1a;\n"
                                          "    border: 1px solid #444;\n"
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
    // The handle's margin of -4px lets it reach beyond the 4px groove on both sides: 4 + 4 + 4
    // makes it 12 high, as wide as it is, and the 6px radius turns that into a circle.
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

// A row's label on the left of its slider, which it names.
QHBoxLayout* lay_out_row(SliderRow* row, const QString& label) {
    // The layout belongs to the row, and adding the label to it makes the row the label's parent,
    // so nothing here has to be deleted by hand.
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(15, 4, 15, 4);
    auto* text = new QLabel(label);
    text->setStyleSheet(LABEL_STYLE);
    text->setBuddy(row->slider());
    row_layout->addWidget(text);
    row_layout->addWidget(row->slider());
    return row_layout;
}

// Works in whole pixels and so does without add_slider(), which scales its positions. The steps
// set the width uncommitted; the callback given to the SliderRow commits the width the strip has
// by then, not the slider's position.
void add_width_row(QMenu* menu, CustomiseTarget& target) {
    auto* row = new SliderRow(menu, QStringLiteral("Width"),
                              [&target] { target.set_width(target.strip()->width(), true); });
    QSlider* slider = row->slider();
    slider->setRange(400, 1200);
    QWidget* window = target.strip();
    // Set before valueChanged is connected, so opening the menu does not resize the strip. The
    // slider clamps to its range: a strip 1300 wide shows as 1200 and keeps its width until the
    // slider is moved.
    slider->setValue(window->width());
    slider->setStyleSheet(slider_style(false));
    QObject::connect(slider, &QSlider::valueChanged, window,
                     [&target](int width) { target.set_width(width, false); });
    lay_out_row(row, QStringLiteral("Width"));
    menu->addAction(row->action());
}

// A setting row driving `key`.
void add_setting_row(QMenu* menu, CustomiseTarget& target, const QString& label, const char* key,
                     int lowest, int highest) {
    // The bounds are slider positions, that is, the stored value times SLIDER_FACTOR. The handler
    // keeps key as a bare pointer, so the text must outlive the menu, as a constant does.
    add_slider(
        menu, label, lowest, highest, setting_real(target.settings(), key),
        [&target, key](double value, bool commit) { target.upd_set(key, value, commit); },
        [&target] { target.save(); });
}

// What the menu adds to a family this system does not have: the family the strip is drawn in
// instead.
QString family_note(const QString& family) {
    if (family_installed(family))
        return {};
    // QFontInfo gives the family that font matching settled on, where QFont would repeat the name
    // it was asked for.
    return QStringLiteral(" (not installed, shows %1)").arg(QFontInfo(QFont(family)).family());
}

// Lists the target's families in the order of menu_family_order(), then one last entry that asks
// for any other. The check marks come from the setting as it is now: a listed family is marked in
// the loop, an unlisted one on the last entry, and with an empty setting the last entry stays
// unmarked.
void add_families(QMenu* menu, CustomiseTarget& target) {
    auto* families = new ChoiceMenu(QStringLiteral("Font Family"), menu);
    menu->addMenu(families);
    const QString current = setting_text(target.settings(), FONT_KEY);
    const QStringList listed = menu_family_order(target.font_families());
    for (const QString& family : listed) {
        QAction* entry = families->add_choice(family, family == current, family_note(family));
        QObject::connect(entry, &QAction::triggered, target.strip(), [&target, family] {
            target.upd_set(FONT_KEY, family.toStdString(), true);
        });
    }
    // The list is the fonts folder and two fixed families that most Linux desktops lack; any
    // installed family can be chosen here, and one so chosen is shown here as the one in use.
    const bool in_use = !current.isEmpty() && !listed.contains(current);
    QAction* other = families->add_choice(in_use ? QStringLiteral("Other Font (%1)...").arg(current)
                                                 : QStringLiteral("Other Font..."),
                                          in_use, in_use ? family_note(current) : QString());
    QObject::connect(other, &QAction::triggered, target.strip(), [&target] {
        // Read again when the entry is chosen, as the setting may have changed after the menu was
        // built. If the dialog returns no family, the setting stays as it is.
        const QString now = setting_text(target.settings(), FONT_KEY);
        if (const std::optional<QString> family = ask_family(target.strip(), now))
            target.upd_set(FONT_KEY, family->toStdString(), true);
    });
}

void add_players(QMenu* menu, CustomiseTarget& target) {
    auto* players = new ChoiceMenu(QStringLiteral("Player"), menu);
    menu->addMenu(players);
    // No value means that the player is picked automatically, which is why "Automatic" is checked
    // without a pin and passes std::nullopt when chosen.
    const auto pinned = optional_text(target.settings(), PLAYER_KEY);
    QAction* automatic = players->add_choice(QStringLiteral("Automatic"), !pinned);
    QObject::connect(automatic, &QAction::triggered, target.strip(),
                     [&target] { target.choose_player(std::nullopt); });

    // A list of its own, so the pinned player can be appended below. That entry has no name to
    // show, so its app_id serves as both id and name.
    std::vector<PlayerEntry> entries = target.players();
    // A pinned player that is not running now is still shown, so the pin can be seen and undone.
    if (pinned && std::none_of(entries.begin(), entries.end(),
                               [&](const PlayerEntry& entry) { return entry.app_id == *pinned; }))
        entries.push_back({*pinned, *pinned});
    // Made after the pinned player is appended, because the loop below relies on labels and
    // entries having the same length and order.
    const QStringList labels = player_labels(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PlayerEntry& player = entries[i];
        QAction* entry = players->add_choice(labels[static_cast<qsizetype>(i)],
                                             pinned && player.app_id == *pinned);
        // The id is copied into the handler, since entries is gone by the time someone clicks.
        QObject::connect(entry, &QAction::triggered, target.strip(),
                         [&target, id = player.app_id] { target.choose_player(id); });
    }
}

QAction* add_switch(QMenu* menu, const QString& text, bool on, QObject* context,
                    const std::function<void(bool)>& handler) {
    QAction* entry = menu->addAction(text);
    entry->setCheckable(true);
    // Set before toggled is connected, so building a menu with a switch that is on does not call
    // its handler. Afterwards the handler gets the state the switch has just changed to.
    entry->setChecked(on);
    QObject::connect(entry, &QAction::toggled, context, handler);
    return entry;
}

void add_hide_switch(QMenu* menu, CustomiseTarget& target) {
    add_switch(menu, QStringLiteral("Hide When Nothing Plays"),
               optional_flag(target.settings(), HIDE_WHEN_IDLE_KEY), target.strip(),
               [&target](bool on) { target.set_hide_when_idle(on); });
}

// Where the desktop has no tray the entry says so, and can only be turned off.
void add_tray_switch(QMenu* menu, CustomiseTarget& target) {
    const bool on = optional_flag(target.settings(), TRAY_ICON_KEY);
    const bool missing = target.tray_unavailable();
    QAction* entry =
        add_switch(menu,
                   missing ? QStringLiteral("Tray Icon (no tray on this desktop)")
                           : QStringLiteral("Tray Icon"),
                   on, target.strip(), [&target](bool wanted) { target.set_tray_icon(wanted); });
    entry->setEnabled(on || !missing);
}

// Where no program may have a key of its own, the entry says so instead of asking for one.
void add_shortcut_entry(QMenu* menu, CustomiseTarget& target) {
    // An empty text means that a shortcut can be had; any other text completes the label of the
    // disabled entry, and the dialog cannot be reached.
    if (const QString why = target.shortcut_unavailable(); !why.isEmpty()) {
        menu->addAction(QStringLiteral("Shortcut (not available %1)").arg(why))->setEnabled(false);
        return;
    }
    QAction* entry = menu->addAction(QStringLiteral("Shortcut..."));
    QObject::connect(entry, &QAction::triggered, target.strip(), [&target] {
        // Looked up when the entry is chosen, not when the menu is built. The stored text is read
        // as PortableText, which does not vary with platform or language, and without one the
        // dialog starts from an empty sequence.
        const auto current = optional_text(target.settings(), SHORTCUT_KEY);
        ask_shortcut(target.strip(),
                     current ? QKeySequence(*current, QKeySequence::PortableText) : QKeySequence(),
                     [&target](const QKeySequence& keys) { return target.set_shortcut(keys); });
    });
}

void add_login_switch(QMenu* menu, CustomiseTarget& target) {
    // The state is asked of the target itself, where the hide and tray switches read theirs from
    // the settings record.
    add_switch(menu, QStringLiteral("Start at Login"), target.starts_at_login(), target.strip(),
               [&target](bool on) { target.set_starts_at_login(on); });
}

// A strip that takes no clicks has no menu of its own: the entry names the way back.
void add_click_through_switch(QMenu* menu, CustomiseTarget& target) {
    // With a tray icon the plain label is enough, because fill_tray_menu() puts this same switch
    // into the tray's menu, which can still be clicked.
    add_switch(menu,
               target.tray_shown() ? QStringLiteral("Click Through")
                                   : QStringLiteral("Click Through (a second start turns it off)"),
               target.click_through(), target.strip(),
               [&target](bool on) { target.set_click_through(on); });
}

void add_quit(QMenu* menu, QObject* context) {
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    // The handler uses nothing of the context, whose part is to end the connection when it is
    // destroyed.
    QObject::connect(quit, &QAction::triggered, context, [] { QApplication::quit(); });
}

} // namespace

bool family_installed(const QString& family) {
    const QStringList installed = QFontDatabase::families();
    // The whole name must match, whatever its case: "dejavu sans" finds "DejaVu Sans", but
    // "DejaVu" alone does not.
    return installed.contains(family, Qt::CaseInsensitive);
}

QStringList player_labels(const std::vector<PlayerEntry>& players) {
    // Two copies of one program name themselves alike: numbered in the order they started.
    QStringList labels;
    for (const PlayerEntry& player : players) {
        const auto same = [&player](const PlayerEntry& other) {
            return other.name == player.name;
        };
        // The count includes the player itself, so below 2 means that the name is unique and stays
        // bare.
        if (std::count_if(players.begin(), players.end(), same) < 2) {
            labels << player.name;
            continue;
        }
        // labels holds one label for each player already handled, so its size is the index of the
        // current one. For the names A, B, A the first has no A before it and becomes "A (1)", the
        // third has one and becomes "A (2)", and B is left alone.
        const auto before = std::count_if(players.begin(), players.begin() + labels.size(), same);
        labels << QStringLiteral("%1 (%2)").arg(player.name).arg(before + 1);
    }
    return labels;
}

// Turns a stored value into a whole slider position, the reverse of the division in add_slider().
// With bounds of 50 and 200, a scaled value of 130.9 gives 130, 20 gives 50 and 1e12 gives 200.
int slider_position(double value, int lowest, int highest) {
    // Clamping before the cast keeps huge stored values defined; it gives the same position as
    // truncating first, since both bounds are whole.
    const double scaled = value * SLIDER_FACTOR;
    // std::clamp would hand NaN back, since comparisons with it are false, and casting that to int
    // is undefined.
    if (std::isnan(scaled))
        return lowest;
    return static_cast<int>(std::clamp(scaled, double(lowest), double(highest)));
}

// Appends a labelled slider whose steps reach on_change as position / SLIDER_FACTOR with false for
// the commit flag. The separate commit callback goes to the SliderRow.
void add_slider(QMenu* menu, const QString& label, int lowest, int highest, double value,
                const std::function<void(double, bool)>& on_change,
                const std::function<void()>& commit) {
    auto* row = new SliderRow(menu, label, commit);
    QSlider* slider = row->slider();
    // The range has to come first: a new slider spans 0 to 99, so a position of 150 set before it
    // would be cut to 99.
    slider->setRange(lowest, highest);
    slider->setValue(slider_position(value, lowest, highest));
    slider->setFixedWidth(120);
    slider->setStyleSheet(slider_style(true));

    // Connected only now, so opening the menu changes and writes nothing.
    auto val_changed = [on_change](int position) {
        // Calls a captured copy, as the caller's function object may be a temporary that is gone
        // when the slider moves.
        on_change(position / SLIDER_FACTOR, false);
    };
    QObject::connect(slider, &QSlider::valueChanged, menu, val_changed);

    lay_out_row(row, label)->setSpacing(10);
    menu->addAction(row->action());
}

// Returns a new menu owned by the strip's window. Labels, check marks and positions are those of
// this moment, so a setting changed elsewhere later shows up in the next menu built, not in this
// one. The submenus are children of the menu and are deleted with it.
QMenu* build_customise_menu(CustomiseTarget& target) {
    QWidget* window = target.strip();
    auto* menu = new QMenu(window);
    menu->setStyleSheet(MENU_STYLE);

    // Said where every change is made, for as long as changes are being lost.
    if (const QString failure = target.save_failure(); !failure.isEmpty()) {
        // A disabled entry serves as a plain line of text that cannot be chosen.
        menu->addAction(QStringLiteral("Settings cannot be saved: %1").arg(failure))
            ->setEnabled(false);
        menu->addSeparator();
    }

    QMenu* layout_menu = menu->addMenu(QStringLiteral("Layout"));
    add_width_row(layout_menu, target);
    add_setting_row(layout_menu, target, QStringLiteral("Global Scale"), SCALE_KEY, 50, 200);

    QMenu* type_menu = menu->addMenu(QStringLiteral("Typography"));
    add_setting_row(type_menu, target, QStringLiteral("Artist Size"), ARTIST_SCALE_KEY, 50, 300);
    add_setting_row(type_menu, target, QStringLiteral("Title Size"), TITLE_SCALE_KEY, 50, 300);
    type_menu->addSeparator();
    add_families(type_menu, target);

    QMenu* look_menu = menu->addMenu(QStringLiteral("Appearance"));
    add_setting_row(look_menu, target, QStringLiteral("Opacity"), OPACITY_KEY, 20, 100);
    QAction* color = look_menu->addAction(QStringLiteral("Change Color..."));
    QObject::connect(color, &QAction::triggered, window, [&target] { target.choose_color(); });
    const SettingsRecord& settings = target.settings();
    add_switch(look_menu, QStringLiteral("Always on Top"),
               setting_flag(settings, ALWAYS_ON_TOP_KEY), window,
               [&target](bool on) { target.set_always_on_top(on); });
    add_hide_switch(look_menu, target);
    add_tray_switch(look_menu, target);
    add_switch(look_menu, QStringLiteral("Hide Over Full Screen"),
               optional_flag(settings, HIDE_OVER_FULLSCREEN_KEY), window,
               [&target](bool on) { target.set_hide_over_fullscreen(on); });
    add_shortcut_entry(look_menu, target);
    add_login_switch(look_menu, target);
    add_click_through_switch(look_menu, target);

    add_players(menu, target);

    menu->addSeparator();
    add_quit(menu, window);
    return menu;
}

// Refills the given menu in place, because the tray icon keeps pointing to the same object. It can
// run again and again: what an earlier call added is removed first.
void fill_tray_menu(QMenu* menu, CustomiseTarget& target) {
    // This takes away the menu's own actions. Without it and the deletion below, each opening
    // would leave one more set of entries and one more Player submenu behind.
    menu->clear();
    // clear() leaves the submenus, which the menu owns as children.
    qDeleteAll(menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    QAction* show = menu->addAction(QStringLiteral("Show"));
    QObject::connect(show, &QAction::triggered, target.strip(),
                     [&target] { target.come_forward(); });
    add_players(menu, target);
    add_hide_switch(menu, target);
    add_click_through_switch(menu, target);
    menu->addSeparator();
    add_quit(menu, target.strip());
}

} // namespace nowstrip
