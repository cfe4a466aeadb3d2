#include "strip_part_accessible.h"

#include <QAbstractButton>

namespace nowstrip {

namespace {

// "&&" is a shown ampersand, a lone "&" marks a mnemonic.
QString without_mnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

} // namespace

StripPartAccessible::StripPartAccessible(QWidget* part)
    : QAccessibleWidget(part, qobject_cast<QAbstractButton*>(part) ? QAccessible::Button
                                                                   : QAccessible::StaticText) {}

QAbstractButton* StripPartAccessible::button() const {
    return qobject_cast<QAbstractButton*>(widget());
}

QAccessibleInterface* StripPartAccessible::parent() const {
    // Asked when needed, as the part may have been made before it was put in the window.
    QWidget* window = widget()->window();
    if (window == widget())
        return QAccessibleWidget::parent();
    return QAccessible::queryAccessibleInterface(window);
}

QString StripPartAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && button() && widget()->accessibleName().isEmpty())
        return without_mnemonic(button()->text());
    return QAccessibleWidget::text(t);
}

QAccessible::State StripPartAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (QAbstractButton* b = button())
        s.pressed = b->isDown();
    else
        s.readOnly = true;
    return s;
}

QStringList StripPartAccessible::actionNames() const {
    if (button() && widget()->isEnabled())
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    return QAccessibleWidget::actionNames();
}

void StripPartAccessible::doAction(const QString& name) {
    if (name == pressAction() && button() && widget()->isEnabled()) {
        // Later, on the event loop: a transport command must not hold up the tool's call.
        button()->animateClick();
        return;
    }
    QAccessibleWidget::doAction(name);
}

} // namespace nowstrip
