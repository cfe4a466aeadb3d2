#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace nowstrip {

// A caption, button or text row of the strip: a direct child of the strip's window for assistive
// tools, whatever containers hold it (StripAccessible). Labels are named by their accessible
// name, buttons by their text; buttons can be pressed.
class StripPartAccessible : public QAccessibleWidget {
public:
    explicit StripPartAccessible(QWidget* part);

    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;

private:
    QAbstractButton* button() const;
};

} // namespace nowstrip
