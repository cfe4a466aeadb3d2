#include "marquee_label.h"
#include "marquee_test_support.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

using nowstrip::MarqueeLabel;
using nowstrip::test::FAMILY;
using nowstrip::test::tick;

namespace {

const QString LONG_TITLE =
    QStringLiteral("A title far too long for a row of three hundred pixels at this size");
const QString SHORT_TITLE = QStringLiteral("Short");
constexpr int ROW_WIDTH = 300;

QString accessible_name(QWidget& widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// A row already scrolling, its hold over.
void start_scrolling(MarqueeLabel& label, int ticks) {
    label.resize(ROW_WIDTH, 40);
    label.show(); // a hidden widget gets its resize events only when shown
    label.set_content(LONG_TITLE, FAMILY, 24);
    label.waiting = false;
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
};

void MarqueeLabelTest::starts_showing_dots() {
    MarqueeLabel label(true);
    QCOMPARE(label.full_text, QStringLiteral("..."));
    QCOMPARE(label.offset, 0);
    QCOMPARE(label.text_width, 0);
    QVERIFY(!label.waiting);
    QVERIFY(!label.timer->isActive());
    QCOMPARE(label.timer->interval(), MarqueeLabel::TICK_MS);
    QVERIFY(!label.timer->isSingleShot());
    QCOMPARE(label.current_color, QStringLiteral("#ffffff"));
    QVERIFY(label.graphicsEffect() == nullptr); // the shadow is drawn from the cache
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(accessible_name(label), QStringLiteral("..."));

    // handing it "..." itself is no change of text
    label.resize(ROW_WIDTH, 40);
    label.set_content(QStringLiteral("..."), FAMILY, 24);
    QVERIFY(!label.waiting);
    QVERIFY(label.text().isEmpty());

    label.set_content(SHORT_TITLE, FAMILY, 24);
    QCOMPARE(accessible_name(label), SHORT_TITLE);
}

void MarqueeLabelTest::font_and_height_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("pixels");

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
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(font.letterSpacing(), 0.5);
    }
    QCOMPARE(label.minimumHeight(), QFontMetrics(font).height() + 10);
    if (pixels > 12)
        QVERIFY(label.minimumHeight() > small_height);
    QCOMPARE(label.text_width, QFontMetrics(font).horizontalAdvance(SHORT_TITLE));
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
    label.resize(label.text_width + spare, label.minimumHeight());
    QCOMPARE(label.timer->isActive(), scrolls);
    QCOMPARE(label.offset, 0);
}

void MarqueeLabelTest::empty_text_is_still() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 40);
    label.set_content(QString(), FAMILY, 24);
    QCOMPARE(label.text_width, 0);
    QVERIFY(!label.timer->isActive());

    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void MarqueeLabelTest::new_text_holds_then_scrolls() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 40);
    QElapsedTimer clock;
    clock.start();
    label.set_content(LONG_TITLE, FAMILY, 24);
    QVERIFY(label.waiting);
    QVERIFY(label.timer->isActive());

    tick(label, 10); // holding: ticks change nothing
    QCOMPARE(label.offset, 0);

    QTest::qWait(1500);
    if (clock.elapsed() < MarqueeLabel::HOLD_MS - 100)
        QVERIFY(label.waiting);
    QTRY_VERIFY_WITH_TIMEOUT(!label.waiting, 2000);
    QVERIFY(clock.elapsed() >= MarqueeLabel::HOLD_MS);
    const int before = label.offset;
    tick(label);
    QCOMPARE(label.offset, before - 1);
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
    QVERIFY(label.waiting);
    QCOMPARE(label.offset, 0);

    // the first one-shot ends the hold, long before the second one's 2 s are up
    QTRY_VERIFY_WITH_TIMEOUT(!label.waiting, 1200);
    QVERIFY(clock.elapsed() >= MarqueeLabel::HOLD_MS);
    QVERIFY(clock.elapsed() < 1500 + MarqueeLabel::HOLD_MS);
    // and the second one, expiring later, changes nothing
    label.waiting = false;
    QTest::qWait(1700);
    QVERIFY(!label.waiting);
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
    QCOMPARE(label.offset, -7);
    const int timer_id = label.timer->timerId();

    label.set_content(LONG_TITLE, FAMILY, size);
    QCOMPARE(label.offset, -7);
    QVERIFY(!label.waiting);
    QCOMPARE(label.timer->timerId(), timer_id); // not restarted
    tick(label);
    QCOMPARE(label.offset, -8);
}

void MarqueeLabelTest::cycle_has_width_plus_81_positions() {
    MarqueeLabel label(true);
    start_scrolling(label, 0);
    const int cycle = label.text_width + 81;
    int lowest = 0;
    for (int i = 1; i < cycle; ++i) {
        tick(label);
        QCOMPARE(label.offset, -i);
        lowest = label.offset;
    }
    QCOMPARE(lowest, -(label.text_width + MarqueeLabel::GAP));
    tick(label);
    QCOMPARE(label.offset, 0);
}

void MarqueeLabelTest::widening_until_fit_stops_at_once() {
    MarqueeLabel label(true);
    start_scrolling(label, 25);
    label.resize(label.text_width, label.height());
    QVERIFY(!label.timer->isActive());
    QCOMPARE(label.offset, 0);
}

void MarqueeLabelTest::narrowing_until_overflow_scrolls_without_hold() {
    MarqueeLabel label(true);
    label.resize(1000, 40);
    label.show();
    label.set_content(LONG_TITLE, FAMILY, 24);
    QVERIFY(!label.timer->isActive());
    label.waiting = false; // the text's own hold is over

    label.resize(label.text_width - 1, label.height());
    QVERIFY(label.timer->isActive());
    QVERIFY(!label.waiting);
    tick(label);
    QCOMPARE(label.offset, -1);
}

QTEST_MAIN(MarqueeLabelTest)
#include "marquee_label_test.moc"
