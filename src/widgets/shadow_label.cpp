#include "shadow_label.h"

#include <QGraphicsDropShadowEffect>

namespace nowstrip {

ShadowLabel::ShadowLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    // Set here, not by the base: assistive tools told of the new text meet a ShadowLabel.
    setText(text);
    apply_effect();
}

void ShadowLabel::apply_effect() {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(15);
    shadow->setColor(QColor(0, 0, 0, 180));
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
}

} // namespace nowstrip
