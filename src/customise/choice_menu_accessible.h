#pragma once

#include <QAccessibleWidget>

class QMenu;

namespace nowstrip {

// A submenu of choices (the font families) for assistive tools: it counts its entries as its
// own children whatever role they take, and sits under the entry that opens it.
class ChoiceMenuAccessible : public QAccessibleWidget {
public:
    explicit ChoiceMenuAccessible(QMenu* menu);

    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QMenu* menu() const;
};

} // namespace nowstrip
