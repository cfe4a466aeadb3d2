#include "marquee_label.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace nowstrip {

MarqueeLabel::MarqueeLabel(bool bold)
    : QLabel() {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MarqueeLabel::scroll);
    timer->setInterval(TICK_MS);
    is_bold = bold;

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setColor(QColor(0, 0, 0, 200));
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(full_text);
}

void MarqueeLabel::update_color(const QString& color_hex) {
    current_color = color_hex;
    update();
}

void MarqueeLabel::set_content(const QString& text, const QString& font_family, double size_float) {
    QFont font(font_family);
    font.setPixelSize(static_cast<int>(std::trunc(size_float)));
    font.setWeight(is_bold ? QFont::Bold : QFont::Light);
    if (!is_bold)
        font.setLetterSpacing(QFont::AbsoluteSpacing, ARTIST_SPACING);
    setFont(font);
    setMinimumHeight(QFontMetrics(font).height() + EXTRA_HEIGHT);

    if (text != full_text) {
        full_text = text;
        setAccessibleName(full_text);
        offset = 0;
        waiting = true;
        // Never cancelled: a hold ends when the earliest pending one-shot expires.
        QTimer::singleShot(HOLD_MS, this, [this] { waiting = false; });
    }
    check_overflow();
    update();
    updateGeometry();
}

void MarqueeLabel::check_overflow() {
    text_width = QFontMetrics(font()).horizontalAdvance(full_text);
    if (text_width > width()) {
        if (!timer->isActive())
            timer->start();
    } else {
        timer->stop();
        offset = 0;
    }
}

void MarqueeLabel::scroll() {
    if (waiting)
        return;
    --offset;
    if (std::abs(offset) > text_width + GAP)
        offset = 0;
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(current_color));
    painter.setFont(font());
    const int baseline = QFontMetrics(font()).ascent();
    if (text_width > width()) {
        painter.drawText(offset, baseline, full_text);
        painter.drawText(offset + text_width + GAP, baseline, full_text);
    } else {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, full_text);
    }
}

void MarqueeLabel::resizeEvent(QResizeEvent* event) {
    check_overflow();
    QLabel::resizeEvent(event);
}

} // namespace nowstrip
