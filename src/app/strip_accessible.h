#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace nowstrip {

// The strip as assistive tools see it: a window, named and described by its widget, whose
// children are the parts a listener cares about, in layout order. The containers that only
// arrange them and the divider are left out of the tree.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(QWidget* window);

    // A caption, button or text row of the strip.
    static bool is_part(const QObject* object);
    // The parts shown as the window's children.
    static QList<QWidget*> parts(const QWidget* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
};

} // namespace nowstrip
