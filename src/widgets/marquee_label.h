#pragma once

#include "scroll_clock.h"
#include "shadow_strip.h"

#include <QColor>
#include <QLabel>

#include <memory>

namespace nowstrip {

class TextRun;

// A row that paints its own text and, when the text is wider than the row, scrolls it left in an
// endless loop: the text, a gap, and a second copy behind it. After every change of text it holds
// still for a while first. A right-to-left text scrolls the other way, right. Its drop shadow is
// rendered once per look and cached with the text, since blurring on every scroll tick costs a
// large share of a core. Every row steps on the one shared scroll clock, so that rows moving
// together are drawn in one frame.
class MarqueeLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int TICK_MS = ScrollClock::TICK_MS;
    static constexpr int HOLD_MS = 2000;
    static constexpr int GAP = 80;
    static constexpr int EXTRA_HEIGHT = 10;
    static constexpr double ARTIST_SPACING = 0.5;
    static constexpr qreal SHADOW_BLUR = 20;
    static constexpr int SHADOW_ALPHA = 200;

    explicit MarqueeLabel(bool is_bold = false);

    void update_color(const QString& color_hex);
    // Line breaks and tabs in the text are shown as spaces (see display_text).
    void set_content(const QString& text, const QString& font_family, double size_float);
    void check_overflow();

    // What it shows now, for the window and for tests.
    const QString& shown_text() const { return full_text; }
    int shown_width() const { return text_width; }
    int scroll_offset() const { return offset; }
    bool scrolling() const;
    bool holding() const { return waiting; }
    bool bold() const { return is_bold; }
    const QString& color() const { return current_color; }
    const ShadowStrip& strip() const { return shadow_strip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tests set a position deep into a cycle, or cut a hold short (tests/support/marquee_probe.h).
    friend struct MarqueeProbe;

    void scroll();
    void start_clock();
    void stop_clock();
    // The measured text, remeasured only when the text or the font has changed.
    const TextRun& measured();
    // Where the first copy's left end is drawn while scrolling.
    int first_copy_x() const;

    QString full_text = QStringLiteral("...");
    int offset = 0; // scroll position, 0 or negative: x of the first copy of a left-to-right text
    QMetaObject::Connection clock; // to the shared scroll clock, while scrolling
    int clock_starts = 0;
    bool is_bold = false;
    int text_width = 0;
    bool waiting = false; // holding still after a change of text
    QString current_color = QStringLiteral("#ffffff");
    QColor pen_color = Qt::white; // current_color read once, not on every frame
    // The last text handed in and its shown form, so that a repeated snapshot costs a comparison.
    QString last_raw;
    QString last_shown;
    QFont wanted_font;
    QString covered_text;
    QFont covering;
    std::shared_ptr<const TextRun> run;
    ShadowStrip shadow_strip;
};

} // namespace nowstrip
