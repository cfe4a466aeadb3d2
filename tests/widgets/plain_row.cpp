/*
 * Paints the text with direct drawText calls and leaves blur and shadow to Qt's own effect, giving
 * the marquee tests a reference image.
 */
#include "plain_row.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace nowstrip::test {

PlainRow::PlainRow(const QString& text, const QFont& font, const QColor& color, bool shadowed)
    : text_(text)
    , color_(color) {
    setFont(font);
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);
        shadow->setColor(QColor(0, 0, 0, 200));
        shadow->setOffset(0, 0);
        setGraphicsEffect(shadow);
    }
}

void PlainRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color_);
    painter.setFont(font());
    if (period <= 0) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text_);
        return;
    }
    // drawText at a point takes y as the baseline, so the ascent puts the line's top at 0.
    const int baseline = QFontMetrics(font()).ascent();
    if (text_.isRightToLeft())
        painter.setLayoutDirection(Qt::RightToLeft);
    int x = first;
    // Backs up to a copy at or left of 0: with first 130 and period 100, x goes 30, then -70.
    while (x > 0)
        x -= period;
    for (; x < width(); x += period)
        painter.drawText(x, baseline, text_);
}

} // namespace nowstrip::test
