#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QWidgetAction;

namespace nowstrip {

class SliderRow;

// A slider row of the menu as one item: a menu entry named by its label that carries the
// slider's value and range and holds the slider as its only child. It stays a menu entry so the
// menu still counts it among its own.
class SliderRowAccessible : public QAccessibleInterface {
public:
    explicit SliderRowAccessible(QWidgetAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

private:
    SliderRow* row() const;
    QAccessibleInterface* slider_interface() const;

    QPointer<QWidgetAction> action_;
};

} // namespace nowstrip
