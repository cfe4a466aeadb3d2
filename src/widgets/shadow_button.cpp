#include "shadow_button.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QStyleOptionButton>

namespace nowstrip {

namespace {

// Focus that leaves for a menu or another window and comes back is the same focus as before.
bool is_round_trip(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

ShadowButton::ShadowButton(const QString& text, QWidget* parent)
    : QPushButton(parent) {
    // Set here, not by the base: assistive tools told of the new text meet a ShadowButton.
    setText(text);
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setColor(QColor(0, 0, 0, 180));
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
}

bool ShadowButton::shows_focus_mark() const {
    return keyboard_focus && hasFocus();
}

void ShadowButton::fit_texts(const QStringList& texts) {
    fitted_texts = texts;
    updateGeometry();
}

// What the style gives a button showing `label`, as QPushButton works it out for its own text.
QSize ShadowButton::hint_for(const QString& label) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = label;
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, label);
    option.rect.setSize(text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
}

QSize ShadowButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    for (const QString& fitted : fitted_texts)
        hint = hint.expandedTo(hint_for(fitted));
    return hint;
}

void ShadowButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        keyboard_focus = true;
    else if (!is_round_trip(reason))
        keyboard_focus = false;
    QPushButton::focusInEvent(event);
}

void ShadowButton::focusOutEvent(QFocusEvent* event) {
    if (!is_round_trip(event->reason()))
        keyboard_focus = false;
    QPushButton::focusOutEvent(event);
}

void ShadowButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!shows_focus_mark())
        return;
    // A bar under the text in its own colour, like the strip's divider lying down.
    const int text_width = qMin(fontMetrics().horizontalAdvance(text()), width());
    const QRect mark((width() - text_width) / 2, height() - MARK_HEIGHT - 1, text_width,
                     MARK_HEIGHT);
    QPainter painter(this);
    painter.fillRect(mark, palette().color(foregroundRole()));
}

} // namespace nowstrip
