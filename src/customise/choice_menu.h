#pragma once

#include <QMenu>

namespace nowstrip {

// A submenu whose entries are choices that can each be checked (the font families, the players).
// Assistive tools hear every entry as a check box, checked or not.
class ChoiceMenu : public QMenu {
    Q_OBJECT
public:
    ChoiceMenu(const QString& title, QWidget* parent);

    // Appends an entry showing `name` as it is (an "&" marks no mnemonic).
    QAction* add_choice(const QString& name, bool checked);

    // The menu that `entry` is a choice of, if it is one.
    static ChoiceMenu* of(const QObject* entry);
};

} // namespace nowstrip
