#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace nowstrip {

// A top-level window as assistive tools see it: named and described by its widget, its children
// the parts that have something to say, as Qt presents each of them. A bare frame, which only
// divides, is left out.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QAccessibleInterface*> parts() const;
};

} // namespace nowstrip
