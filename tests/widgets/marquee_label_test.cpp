/*
 * Checks one row of text that scrolls when it is too wide: its font, its hold before moving, the
 * scroll cycle, the shared clock, the cleaning of control characters and the choice of weight for
 * other scripts. Tests set a size and a text, then either step the row by hand or let the event
 * loop run the real timers. The scroll offset starts at 0 and counts down. Since ticks during a
 * hold move nothing, tests that step at once end the hold through the probe first.
 */
#include "marquee_label.h"
#include "marquee_test_support.h"
#include "scroll_clock.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

using nowstrip::MarqueeLabel;
using nowstrip::test::FAMILY;
using nowstrip::test::tick;

namespace {

const QString LONG_TITLE =
    QStringLiteral("A title far too long for a row of three hundred pixels at this size");
const QString SHORT_TITLE = QStringLiteral("Short");
constexpr int ROW_WIDTH = 300;

// Goes through the accessibility interface, so it returns the name that assistive tools are given
// and not what the label says of itself.
QString accessible_name(QWidget& widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// A row already scrolling, its hold over.
void start_scrolling(MarqueeLabel& label, int ticks) {
    // The order matters: new text begins a hold, so the hold can be ended only after set_content,
    // and ticks given before that would be lost.
    label.resize(ROW_WIDTH, 40);
    label.show(); // a hidden widget gets its resize events only when shown
    label.set_content(LONG_TITLE, FAMILY, 24);
    nowstrip::MarqueeProbe::end_hold(label);
    tick(label, ticks);
}

} // namespace

class MarqueeLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void starts_showing_dots();
    void font_and_height_data();
    void font_and_height();
    void overflow_test_is_strict_data();
    void overflow_test_is_strict();
    void empty_text_is_still();
    void new_text_holds_then_scrolls();
    void overlapping_changes_end_with_the_first_hold();
    void same_text_keeps_the_scroll_data();
    void same_text_keeps_the_scroll();
    void cycle_has_width_plus_81_positions();
    void widening_until_fit_stops_at_once();
    void narrowing_until_overflow_scrolls_without_hold();
    void clock_rests_once_nothing_scrolls();
    void line_breaks_show_as_spaces_data();
    void line_breaks_show_as_spaces();
    void every_script_gets_glyphs_data();
    void every_script_gets_glyphs();
};

void MarqueeLabelTest::starts_showing_dots() {
    MarqueeLabel label(true);
    QCOMPARE(label.shown_text(), QStringLiteral("..."));
    QCOMPARE(label.scroll_offset(), 0);
    // The width is 0 although dots are shown, as no text or font has been set yet.
    QCOMPARE(label.shown_width(), 0);
    QVERIFY(!label.holding());
    QVERIFY(!label.scrolling());
    QCOMPARE(nowstrip::MarqueeProbe::tick_interval(label), MarqueeLabel::TICK_MS);
    QVERIFY(nowstrip::MarqueeProbe::ticks_repeat(label));
    QCOMPARE(label.color(), QStringLiteral("#ffffff"));
    QVERIFY(label.graphicsEffect() == nullptr); // the shadow is drawn from the cache
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(accessible_name(label), QStringLiteral("..."));

    // handing it "..." itself is no change of text
    label.resize(ROW_WIDTH, 40);
    label.set_content(QStringLiteral("..."), FAMILY, 24);
    QVERIFY(!label.holding());
    // text() stays empty even after content is set, so tests read the row through shown_text().
    QVERIFY(label.text().isEmpty());

    label.set_content(SHORT_TITLE, FAMILY, 24);
    QCOMPARE(accessible_name(label), SHORT_TITLE);
}

void MarqueeLabelTest::font_and_height_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("pixels");

    // Sizes are cut to whole pixels, not rounded: 24 * 0.7 = 16.8 gives 16, and 20.99 below gives
    // 20.
    QTest::newRow("artist, scaled 0.7") << false << 24 * 0.7 << 16;
    QTest::newRow("title, scaled 0.7") << true << 36 * 0.7 << 25;
    QTest::newRow("title, just under a whole") << true << 20.99 << 20;
    QTest::newRow("artist, scaled 1.5") << false << 24 * 1.5 << 36;
    // the toolkit takes no font below one pixel
    QTest::newRow("artist, below one pixel") << false << 24 * 0.05 * 0.5 << 1;
    QTest::newRow("title, zero") << true << 0.0 << 1;
}

void MarqueeLabelTest::font_and_height() {
    QFETCH(bool, bold);
    QFETCH(double, size);
    QFETCH(int, pixels);

    MarqueeLabel label(bold);
    // The first size, 12, gives a height to compare with and makes the real size arrive as a later
    // change on a row already in use.
    label.set_content(SHORT_TITLE, FAMILY, 12);
    const int small_height = label.minimumHeight();
    label.set_content(SHORT_TITLE, FAMILY, size);

    const QFont font = label.font();
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.family(), FAMILY);
    QCOMPARE(font.weight(), bold ? QFont::Bold : QFont::Light);
    if (bold) {
        QCOMPARE(font.letterSpacing(), 0.0);
    } else {
        // The type is checked too, because under percentage spacing the same 0.5 would mean half a
        // percent and not half a pixel.
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(font.letterSpacing(), 0.5);
    }
    QCOMPARE(label.minimumHeight(), QFontMetrics(font).height() + 10);
    // The rows that end up at 1 pixel are lower than the 12-pixel row, so the comparison holds
    // only for larger sizes.
    if (pixels > 12)
        QVERIFY(label.minimumHeight() > small_height);
    QCOMPARE(label.shown_width(), QFontMetrics(font).horizontalAdvance(SHORT_TITLE));
}

void MarqueeLabelTest::overflow_test_is_strict_data() {
    QTest::addColumn<int>("spare"); // row width minus text width
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("one pixel too narrow") << -1 << true;
    QTest::newRow("exactly as wide") << 0 << false;
    QTest::newRow("one pixel to spare") << 1 << false;
}

void MarqueeLabelTest::overflow_test_is_strict() {
    QFETCH(int, spare);
    QFETCH(bool, scrolls);

    MarqueeLabel label(true);
    label.show();
    label.set_content(LONG_TITLE, FAMILY, 24);
    // The row width is derived from the measured text, so the boundary is hit exactly with
    // whatever font is in use. For a text of 700 pixels, a spare of -1 gives a row of 699, which
    // must scroll, and 0 gives 700, which must not.
    label.resize(label.shown_width() + spare, label.minimumHeight());
    QCOMPARE(label.scrolling(), scrolls);
    QCOMPARE(label.scroll_offset(), 0);
}

void MarqueeLabelTest::empty_text_is_still() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 40);
    label.set_content(QString(), FAMILY, 24);
    QCOMPARE(label.shown_width(), 0);
    QVERIFY(!label.scrolling());

    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's background, so a pixel that is not transparent
    // would have been painted by the row itself.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void MarqueeLabelTest::new_text_holds_then_scrolls() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 40);
    // Started before the text is set, so the measured time cannot be shorter than the hold's own
    // age.
    QElapsedTimer clock;
    clock.start();
    label.set_content(LONG_TITLE, FAMILY, 24);
    QVERIFY(label.holding());
    QVERIFY(label.scrolling());

    tick(label, 10); // holding: ticks change nothing
    QCOMPARE(label.scroll_offset(), 0);

    QTest::qWait(1500);
    // On a slow machine the wait may return after the hold has ended, so this is checked only when
    // there is time to spare.
    if (clock.elapsed() < MarqueeLabel::HOLD_MS - 100)
        QVERIFY(label.holding());
    QTRY_VERIFY_WITH_TIMEOUT(!label.holding(), 2000);
    QVERIFY(clock.elapsed() >= MarqueeLabel::HOLD_MS);
    // Read here and not taken as 0, because the real clock may have moved the row while events
    // were being served. One tick by hand must then lower it by exactly 1.
    const int before = label.scroll_offset();
    tick(label);
    QCOMPARE(label.scroll_offset(), before - 1);
}

void MarqueeLabelTest::overlapping_changes_end_with_the_first_hold() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 40);
    QElapsedTimer clock;
    clock.start();
    label.set_content(LONG_TITLE, FAMILY, 24);
    QTest::qWait(1500);
    if (clock.elapsed() > MarqueeLabel::HOLD_MS - 100)
        QSKIP("the event loop came back too late to overlap the two holds");
    label.set_content(LONG_TITLE + QStringLiteral(" (live)"), FAMILY, 24);
    QVERIFY(label.holding());
    QCOMPARE(label.scroll_offset(), 0);

    // the first one-shot ends the hold, long before the second one's 2 s are up
    QTRY_VERIFY_WITH_TIMEOUT(!label.holding(), 1200);
    QVERIFY(clock.elapsed() >= MarqueeLabel::HOLD_MS);
    // A hold timed from the second text, set after about 1500 ms, would end no earlier than this
    // sum. Ending sooner shows that the first one-shot did it.
    QVERIFY(clock.elapsed() < 1500 + MarqueeLabel::HOLD_MS);
    // and the second one, expiring later, changes nothing
    nowstrip::MarqueeProbe::end_hold(label);
    // The second one-shot is due about 1.5 s after the first, so a wait of 1.7 s takes in its
    // expiry.
    QTest::qWait(1700);
    QVERIFY(!label.holding());
}

void MarqueeLabelTest::same_text_keeps_the_scroll_data() {
    QTest::addColumn<double>("size");
    QTest::newRow("same size") << 24.0;
    QTest::newRow("larger size") << 30.0;
}

void MarqueeLabelTest::same_text_keeps_the_scroll() {
    QFETCH(double, size);

    MarqueeLabel label(false);
    start_scrolling(label, 7);
    QCOMPARE(label.scroll_offset(), -7);
    // This is a count of how often the row started following the clock. An equal value later means
    // it never left and joined again, which an unchanged offset alone would not show.
    const int timer_id = nowstrip::MarqueeProbe::clock_id(label);

    label.set_content(LONG_TITLE, FAMILY, size);
    QCOMPARE(label.scroll_offset(), -7);
    QVERIFY(!label.holding());
    QCOMPARE(nowstrip::MarqueeProbe::clock_id(label), timer_id); // not restarted
    tick(label);
    QCOMPARE(label.scroll_offset(), -8);
}

void MarqueeLabelTest::cycle_has_width_plus_81_positions() {
    MarqueeLabel label(true);
    start_scrolling(label, 0);
    // The offsets run from 0 down to -(width + 80), both ends included, which makes width + 81
    // positions. For a width of 500 the loop's last tick reaches -580, and the next one, the
    // 581st, returns to 0.
    const int cycle = label.shown_width() + 81;
    int lowest = 0;
    for (int i = 1; i < cycle; ++i) {
        tick(label);
        QCOMPARE(label.scroll_offset(), -i);
        lowest = label.scroll_offset();
    }
    QCOMPARE(lowest, -(label.shown_width() + MarqueeLabel::GAP));
    tick(label);
    QCOMPARE(label.scroll_offset(), 0);
}

void MarqueeLabelTest::widening_until_fit_stops_at_once() {
    MarqueeLabel label(true);
    start_scrolling(label, 25);
    // A row exactly as wide as its text counts as fitting. The offset must go from -25 back to 0
    // in the resize itself, as no tick follows.
    label.resize(label.shown_width(), label.height());
    QVERIFY(!label.scrolling());
    QCOMPARE(label.scroll_offset(), 0);
}

void MarqueeLabelTest::narrowing_until_overflow_scrolls_without_hold() {
    MarqueeLabel label(true);
    // The title fits in 1000 pixels, so the overflow later on comes from the resize alone.
    label.resize(1000, 40);
    label.show();
    label.set_content(LONG_TITLE, FAMILY, 24);
    QVERIFY(!label.scrolling());
    nowstrip::MarqueeProbe::end_hold(label); // the text's own hold is over

    // Only a change of text brings a hold. Overflow caused by resizing must let the very next tick
    // move the row.
    label.resize(label.shown_width() - 1, label.height());
    QVERIFY(label.scrolling());
    QVERIFY(!label.holding());
    tick(label);
    QCOMPARE(label.scroll_offset(), -1);
}

void MarqueeLabelTest::clock_rests_once_nothing_scrolls() {
    // A clock left running would wake the program 50 times a second for a title that fits.
    const nowstrip::ScrollClock& clock = nowstrip::ScrollClock::shared();
    // The clock need not stop in the same moment as the last row. At 50 ticks a second this allows
    // it 100 ms.
    const int rest_within = 5 * MarqueeLabel::TICK_MS;
    {
        // The scope destroys the label while it scrolls, so the clock is tested for both ways of
        // losing its last row: a title that fits again and a row that is gone.
        MarqueeLabel label(true);
        start_scrolling(label, 0);
        QVERIFY(clock.running());
        label.resize(label.shown_width(), label.height());
        QTRY_VERIFY_WITH_TIMEOUT(!clock.running(), rest_within);

        label.resize(ROW_WIDTH, label.height());
        QVERIFY(label.scrolling());
        QVERIFY(clock.running());
    }
    // gone while scrolling
    QTRY_VERIFY_WITH_TIMEOUT(!clock.running(), rest_within);
}

void MarqueeLabelTest::line_breaks_show_as_spaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line feed") << QStringLiteral("Line one\nLine two")
                               << QStringLiteral("Line one Line two");
    QTest::newRow("CR LF is one space")
        << QStringLiteral("Line one\r\nLine two") << QStringLiteral("Line one Line two");
    // Only CR followed by LF makes one space. In "b\n\rc" the two stand the other way round, so
    // each becomes a space of its own.
    QTest::newRow("lone CR, LF CR is two")
        << QStringLiteral("a\rb\n\rc") << QStringLiteral("a b  c");
    QTest::newRow("tab") << QStringLiteral("Artist\tTitle") << QStringLiteral("Artist Title");
    QTest::newRow("vertical tab, form feed, next line")
        << QStringLiteral("a\vb\fc\u0085d") << QStringLiteral("a b c d");
    QTest::newRow("unicode line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a b c");
    // Controls that do not separate words vanish without leaving a space, unlike the tab, the
    // breaks and U+0085 above.
    QTest::newRow("other controls are dropped")
        << QStringLiteral("\u0001Be\u0007ll\u001b\u007f\u009b") << QStringLiteral("Bell");
    // The space left by a final break is kept, so the shown text is not trimmed.
    QTest::newRow("trailing break") << QStringLiteral("Title\n") << QStringLiteral("Title ");
    // direction marks and joiners are not controls: they change how the text reads
    QTest::newRow("format characters are kept")
        << QStringLiteral("\u200fשלום\u200d!") << QStringLiteral("\u200fשלום\u200d!");
    QTest::newRow("nothing to change")
        << QStringLiteral("Plain title") << QStringLiteral("Plain title");
}

void MarqueeLabelTest::line_breaks_show_as_spaces() {
    QFETCH(QString, text);
    QFETCH(QString, shown);

    MarqueeLabel label(true);
    label.resize(1000, 40);
    label.set_content(text, FAMILY, 24);
    QCOMPARE(label.shown_text(), shown);
    // The width must belong to the cleaned text; one measured on the raw text could make a title
    // that fits scroll.
    QCOMPARE(label.shown_width(), QFontMetrics(label.font()).horizontalAdvance(shown));
    QCOMPARE(accessible_name(label), shown);

    // the same snapshot again is no change of text, though the row holds another form of it
    nowstrip::MarqueeProbe::end_hold(label);
    // If the new text were compared with the shown form, "Line one\nLine two" would differ from it
    // each time, and every repeat would start another hold.
    label.set_content(text, FAMILY, 24);
    QVERIFY(!label.holding());
}

void MarqueeLabelTest::every_script_gets_glyphs_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    // Tells whether an artist row keeps its light weight. Title rows are bold either way, so the
    // value has no effect there.
    QTest::addColumn<bool>("light");

    const QString hebrew = QStringLiteral("עומר אדם");
    // the settings' default family, which is not installed here and is substituted
    const QString default_family = QStringLiteral("Segoe UI");
    QTest::newRow("latin artist stays light") << false << FAMILY << QStringLiteral("Björk") << true;
    QTest::newRow("hebrew artist") << false << FAMILY << hebrew << false;
    QTest::newRow("hebrew artist, default family") << false << default_family << hebrew << false;
    QTest::newRow("hebrew inside a latin artist")
        << false << FAMILY << QStringLiteral("Björk & עומר אדם") << false;
    // Not every script outside Latin changes the weight; this one is expected to find its glyphs
    // in the light face.
    QTest::newRow("arabic artist") << false << FAMILY << QStringLiteral("عمرو دياب") << true;
    QTest::newRow("hebrew title") << true << FAMILY << hebrew << false;
    QTest::newRow("hebrew title, default family") << true << default_family << hebrew << false;
}

void MarqueeLabelTest::every_script_gets_glyphs() {
    QFETCH(bool, bold);
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(bool, light);

    if (!bold && !light) {
        // the fault needs a light face without the script: DejaVu Sans ExtraLight has no Hebrew
        QFont plain(family);
        plain.setPixelSize(24);
        plain.setWeight(QFont::Light);
        // The last character is the one looked up because it is Hebrew in each of the rows that
        // get here, including the mixed one. If the light face had it, the test could pass without
        // the weight ever having to change.
        QVERIFY2(!QFontMetrics(plain).inFontUcs4(text.at(text.size() - 1).unicode()),
                 "no light face without Hebrew here; scripts/setup.sh --tests installs one");
    }

    MarqueeLabel label(bold);
    label.resize(1000, 40);
    label.set_content(text, family, 24);
    const QFont font = label.font();
    // Laying out the shown text again with the label's font gives the glyph runs after font
    // substitution, which the label does not expose.
    QTextLayout layout(label.shown_text(), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            // Glyph 0 is a font's own sign for a missing character, usually drawn as a box.
            QVERIFY2(glyph != 0,
                     qPrintable(QStringLiteral("a box in %1 %2")
                                    .arg(run.rawFont().familyName(), run.rawFont().styleName())));
            ++glyphs;
        }
    }
    // Keeps an empty layout from passing, since the loop would then check nothing. Two fewer are
    // allowed because characters can merge into one glyph: the 8 characters of the Hebrew name
    // need at least 6.
    QVERIFY(glyphs >= text.size() - 2);

    // only the weight gives way; the rest of the row's look stays
    if (bold)
        QCOMPARE(font.weight(), QFont::Bold);
    else
        QCOMPARE(font.weight(), light ? QFont::Light : QFont::Normal);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), 24);
    QCOMPARE(font.letterSpacing(), bold ? 0.0 : 0.5);

    // and it gives way only for as long as the text needs it
    label.set_content(QStringLiteral("Orchestra"), family, 24);
    // The same label now holds Latin text, so a weight raised to normal for Hebrew must drop back
    // to light. The choice is made anew for each text.
    QCOMPARE(label.font().weight(), bold ? QFont::Bold : QFont::Light);
}

// Widgets and font metrics need a full application object, which this macro creates before the
// tests run.
QTEST_MAIN(MarqueeLabelTest)
#include "marquee_label_test.moc"
