#pragma once

#include <QAccessibleWidget>

class QMenu;

namespace nowstrip {

// A ChoiceMenu for assistive tools: the toolkit's own menu counts only entries heard as menu
// items, so this one counts its check boxes (MenuEntryAccessible) as its children. It sits under
// the entry that opens it.
class ChoiceMenuAccessible : public QAccessibleWidget {
public:
    explicit ChoiceMenuAccessible(QMenu* menu);

    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QMenu* menu() const;
};

} // namespace nowstrip
