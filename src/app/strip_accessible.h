#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace nowstrip {

// The strip as assistive tools see it: a window, named and described by its widget, whose
// children are the parts a listener cares about (caption, buttons, artist and title rows). The
// plain layout containers between them and the divider are left out of the tree.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(QWidget* window);

    // The widgets shown as the window's children, in layout order.
    static QList<QWidget*> parts(const QWidget* window);
    // A widget that only arranges others, or only decorates: never announced.
    static bool is_layout_only(const QWidget* widget);
    static bool is_decoration(const QWidget* widget);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
};

} // namespace nowstrip
