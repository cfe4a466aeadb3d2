#include "marquee_label.h"

#include "covering_font.h"
#include "display_text.h"
#include "text_run.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace nowstrip {

MarqueeLabel::MarqueeLabel(bool bold)
    : QLabel() {
    is_bold = bold;

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(full_text);
}

bool MarqueeLabel::scrolling() const {
    return static_cast<bool>(clock);
}

void MarqueeLabel::start_clock() {
    if (clock)
        return;
    ScrollClock& shared = ScrollClock::shared();
    clock = connect(&shared, &ScrollClock::ticked, this, &MarqueeLabel::scroll);
    shared.join();
    ++clock_starts;
}

void MarqueeLabel::stop_clock() {
    disconnect(clock);
    clock = {};
}

void MarqueeLabel::update_color(const QString& color_hex) {
    current_color = color_hex;
    pen_color = QColor(color_hex);
    update();
}

void MarqueeLabel::set_content(const QString& raw_text, const QString& font_family,
                               double size_float) {
    if (raw_text != last_raw) {
        last_raw = raw_text;
        last_shown = display_text(raw_text);
    }
    const QString text = last_shown;
    QFont wanted(font_family);
    // The toolkit refuses a font below one pixel, with a warning each time.
    wanted.setPixelSize(std::max(1, static_cast<int>(std::trunc(size_float))));
    wanted.setWeight(is_bold ? QFont::Bold : QFont::Light);
    if (!is_bold)
        wanted.setLetterSpacing(QFont::AbsoluteSpacing, ARTIST_SPACING);
    // checked only when the text or the wanted font changes: it looks at every character
    if (wanted != wanted_font || text != covered_text) {
        wanted_font = wanted;
        covered_text = text;
        covering = covering_font(wanted, text);
    }
    const QFont& font = covering;
    const QFont before = this->font();
    setFont(font);
    setMinimumHeight(QFontMetrics(font).height() + EXTRA_HEIGHT);

    bool changed = this->font() != before;
    if (text != full_text) {
        changed = true;
        full_text = text;
        setAccessibleName(full_text);
        offset = 0;
        waiting = true;
        // Never cancelled: a hold ends when the earliest pending one-shot expires. Precise: a
        // coarse timer may fire 5 % early.
        QTimer::singleShot(HOLD_MS, Qt::PreciseTimer, this, [this] { waiting = false; });
    }
    check_overflow();
    // The same text in the same font, several times a second, must not cost a repaint.
    if (changed)
        update();
    updateGeometry();
}

const TextRun& MarqueeLabel::measured() {
    if (!run || !run->matches(full_text, font()))
        run = std::make_shared<const TextRun>(full_text, font());
    return *run;
}

void MarqueeLabel::check_overflow() {
    text_width = measured().width();
    if (text_width > width()) {
        start_clock();
    } else {
        stop_clock();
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
    measured();
    const bool scrolling = text_width > width();
    ShadowStrip::Look look;
    look.run = run;
    look.color = pen_color;
    look.shadow_color = QColor(0, 0, 0, SHADOW_ALPHA);
    look.blur_radius = SHADOW_BLUR;
    look.height = height();
    look.device_pixel_ratio = devicePixelRatioF();
    look.period = scrolling ? text_width + GAP : 0;
    look.width = width();
    shadow_strip.set_look(look);

    QPainter painter(this);
    shadow_strip.paint(painter, scrolling ? first_copy_x() : 0, width());
}

int MarqueeLabel::first_copy_x() const {
    // A right-to-left text begins at its right end: it starts with that end at the row's right
    // edge and moves right, so its next words come into view from the left, the second copy
    // following on the left; the mirror image of a left-to-right text.
    if (run && run->right_to_left())
        return width() - text_width - offset;
    return offset;
}

void MarqueeLabel::resizeEvent(QResizeEvent* event) {
    check_overflow();
    QLabel::resizeEvent(event);
}

} // namespace nowstrip
