/*
 * Scrolls by drawing the whole text twice, one copy behind the other, and moving both left by a
 * pixel per tick. The constructor measures the text once; tick() and paintEvent() share that width
 * and an offset that runs down from 0.
 */
#include "plain_scroller.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cstdlib>

namespace nowstrip::bench {

namespace {
constexpr int GAP = 80;
}

PlainScroller::PlainScroller(const QString& text, const QFont& font, bool shadowed)
    : text_(text) {
    setFont(font);
    text_width_ = QFontMetrics(font).horizontalAdvance(text_);
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);
        shadow->setColor(QColor(0, 0, 0, 200));
        shadow->setOffset(0, 0);
        setGraphicsEffect(shadow);
    }
}

void PlainScroller::tick() {
    --offset_;
    // With a text 1000 px wide the offset goes down to -1080, where the second copy stands at x 0.
    // The next tick starts over at 0, which looks the same, so no jump shows.
    if (std::abs(offset_) > text_width_ + GAP)
        offset_ = 0;
    update();
}

void PlainScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const int baseline = QFontMetrics(font()).ascent();
    painter.drawText(offset_, baseline, text_);
    painter.drawText(offset_ + text_width_ + GAP, baseline, text_);
}

} // namespace nowstrip::bench
