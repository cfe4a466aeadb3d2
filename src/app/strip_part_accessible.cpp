#include "strip_part_accessible.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocumentFragment>

namespace nowstrip {

namespace {

QAccessible::Role role_of(const QWidget* part) {
    if (qobject_cast<const QAbstractButton*>(part))
        return QAccessible::Button;
    if (qobject_cast<const QLabel*>(part))
        return QAccessible::StaticText;
    return QAccessible::Client;
}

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
    : QAccessibleWidget(part, role_of(part)) {}

QAbstractButton* StripPartAccessible::button() const {
    return qobject_cast<QAbstractButton*>(widget());
}

QAccessibleInterface* StripPartAccessible::parent() const {
    QWidget* window = widget()->window();
    if (window == widget())
        return QAccessibleWidget::parent();
    return QAccessible::queryAccessibleInterface(window);
}

QString StripPartAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    if (QAbstractButton* b = button())
        return without_mnemonic(b->text());
    if (auto* label = qobject_cast<QLabel*>(widget())) {
        if (Qt::mightBeRichText(label->text()))
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        return label->text();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State StripPartAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (QAbstractButton* b = button()) {
        s.pressed = b->isDown();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
    } else if (role() == QAccessible::StaticText) {
        s.readOnly = true;
    }
    return s;
}

QStringList StripPartAccessible::actionNames() const {
    QStringList names;
    if (button() && widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void StripPartAccessible::doAction(const QString& name) {
    if (name == pressAction() && button() && widget()->isEnabled()) {
        // Later, on the event loop: a transport command must not hold up the tool's call.
        button()->animateClick();
        return;
    }
    QAccessibleWidget::doAction(name);
}

QStringList StripPartAccessible::keyBindingsForAction(const QString& name) const {
    if (name == pressAction())
        return {};
    return QAccessibleWidget::keyBindingsForAction(name);
}

} // namespace nowstrip
