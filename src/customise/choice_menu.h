#pragma once

#include <QMenu>

namespace nowstrip {

// A submenu whose entries are choices that can each be checked (the font families, the players).
// Assistive tools hear every entry as a check box, checked or not, named by its whole name.
class ChoiceMenu : public QMenu {
    Q_OBJECT
public:
    // How much of a name is shown, in average characters of the menu's font: names come from
    // players and font files, and one long name would make the submenu as wide as the screen.
    static constexpr int NAME_ROOM = 40;

    ChoiceMenu(const QString& title, QWidget* parent);

    // Appends an entry showing `name` as it is (an "&" marks no mnemonic), cut short with an
    // ellipsis beyond NAME_ROOM, then `note`, never cut; pointing at a cut entry shows the whole
    // name.
    QAction* add_choice(const QString& name, bool checked, const QString& note = {});

    // The whole name a choice was added with.
    static QString name_of(const QAction* entry);

    // The menu that `entry` is a choice of, if it is one.
    static ChoiceMenu* of(const QObject* entry);
};

} // namespace nowstrip
