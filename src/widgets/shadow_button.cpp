#include "shadow_button.h"

#include <QGraphicsDropShadowEffect>

namespace nowstrip {

ShadowButton::ShadowButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setColor(QColor(0, 0, 0, 180));
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
}

} // namespace nowstrip
