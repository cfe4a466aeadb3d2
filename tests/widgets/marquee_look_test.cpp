#include "marquee_label.h"
#include "marquee_test_support.h"
#include "plain_row.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

using nowstrip::MarqueeLabel;
using nowstrip::ShadowStrip;
using nowstrip::test::FAMILY;
using nowstrip::test::PaintCounter;
using nowstrip::test::PlainRow;
using nowstrip::test::tick;

namespace {

const QString TITLE = QStringLiteral(
    "Symphony No. 9 in D minor, Op. 125 - IV. Presto - Allegro assai (Ode to Joy), live recording");
// Longer than one piece of a text run, so that the pieces' order shows.
const QString HEBREW_TITLE = QStringLiteral(
    "שיר השירים אשר לשלמה, ישקני מנשיקות פיהו כי טובים דודיך מיין, לריח שמניך טובים. "
    "משכני אחריך נרוצה, הביאני המלך חדריו, נגילה ונשמחה בך, נזכירה דודיך מיין. "
    "שחורה אני ונאוה, בנות ירושלים, כאהלי קדר כיריעות שלמה. אל תראוני שאני שחרחרת. "
    "הגידה לי שאהבה נפשי, איכה תרעה, איכה תרביץ בצהרים, שלמה אהיה כעטיה.");
// Right to left as a paragraph, with left-to-right words and numbers inside.
const QString MIXED_TITLE =
    QStringLiteral("שיר 2 - Live at Wembley (1986), הקלטה מקורית מן ההופעה, גרסה מלאה");
constexpr int ROW_WIDTH = 470;
// Room beside the label window of the wide reference, so that its own edges stay out of sight.
constexpr int PAD = 120;

QImage render_area(QWidget& widget, const QRect& area) {
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(area), QWidget::DrawChildren);
    return image;
}

// Largest difference of any channel of any pixel.
int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

int alpha_sum(const QImage& image) {
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

} // namespace

class MarqueeLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_the_standard_effect_data();
    void matches_the_standard_effect();
    void cycle_ends_where_it_starts_data();
    void cycle_ends_where_it_starts();
    void cached_images_follow_the_look();
    void only_a_moving_row_repaints();
    void rows_moving_together_share_frames();
    void megabyte_title_keeps_the_cache_bounded();
};

void MarqueeLookTest::matches_the_standard_effect_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("still");

    const QString artist = QStringLiteral("Orchestra");
    QTest::newRow("still title") << artist << true << "#ffffff" << 0 << true;
    QTest::newRow("still light, coloured") << artist << false << "#ff8800" << 0 << true;
    QTest::newRow("holding at the start") << TITLE << true << "#ffffff" << 0 << false;
    QTest::newRow("odd offset") << TITLE << true << "#ffffff" << -37 << false;
    QTest::newRow("on a tile edge")
        << TITLE << true << "#ffffff" << -ShadowStrip::TILE_WIDTH << false;
    QTest::newRow("past a tile edge, coloured")
        << TITLE << true << "#30c0ff" << -(2 * ShadowStrip::TILE_WIDTH + 5) << false;
    // offsets relative to the end of the cycle are turned into real ones in the test
    QTest::newRow("both copies in view") << TITLE << true << "#ffffff" << 200 << false;
    QTest::newRow("last position") << TITLE << true << "#ffffff" << 0 + 1000000 << false;
    QTest::newRow("light row scrolling") << TITLE << false << "#ffffff" << -501 << false;

    // right to left: the start at the right edge, moving right
    QTest::newRow("still right-to-left")
        << QStringLiteral("עומר אדם") << true << "#ffffff" << 0 << true;
    QTest::newRow("right-to-left holding at the start")
        << HEBREW_TITLE << true << "#ffffff" << 0 << false;
    QTest::newRow("right-to-left, odd offset") << HEBREW_TITLE << true << "#ffffff" << -37 << false;
    QTest::newRow("right-to-left, past a tile edge")
        << HEBREW_TITLE << true << "#30c0ff" << -(2 * ShadowStrip::TILE_WIDTH + 5) << false;
    QTest::newRow("right-to-left, at a cut between pieces")
        << HEBREW_TITLE << true << "#ffffff" << -4000 << false;
    QTest::newRow("right-to-left, both copies in view")
        << HEBREW_TITLE << true << "#ffffff" << 200 << false;
    QTest::newRow("right-to-left, last position")
        << HEBREW_TITLE << true << "#ffffff" << 0 + 1000000 << false;
    QTest::newRow("right-to-left light row") << HEBREW_TITLE << false << "#ffffff" << -501 << false;
    QTest::newRow("mixed, right-to-left paragraph")
        << MIXED_TITLE << true << "#ffffff" << -37 << false;
}

void MarqueeLookTest::matches_the_standard_effect() {
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(QString, color);
    QFETCH(int, offset);
    QFETCH(bool, still);

    MarqueeLabel label(bold);
    label.resize(ROW_WIDTH, 60);
    label.update_color(color);
    label.set_content(text, FAMILY, bold ? 36 : 24);
    label.resize(ROW_WIDTH, label.minimumHeight());
    QCOMPARE(label.scrolling(), !still);

    const int period = label.shown_width() + MarqueeLabel::GAP;
    if (offset == 1000000)
        offset = -period;
    else if (offset > 0)
        offset = -(period - offset);
    nowstrip::MarqueeProbe::set_offset(label, offset);
    const int first = text.isRightToLeft() ? ROW_WIDTH - label.shown_width() - offset : offset;

    const QImage row = render_area(label, label.rect());
    // the effect of a widget paints through its parent, so render the reference from a holder
    QWidget holder;
    auto& plain = *new PlainRow(text, label.font(), QColor(color), true);
    plain.setParent(&holder);
    holder.show();
    label.show();
    QImage expected;
    if (still) {
        plain.resize(label.size());
        holder.resize(plain.size());
        expected = render_area(holder, plain.rect());
    } else {
        plain.period = period;
        plain.first = PAD + first;
        plain.resize(ROW_WIDTH + 2 * PAD, label.height());
        holder.resize(plain.size());
        expected = render_area(holder, QRect(PAD, 0, ROW_WIDTH, label.height()));
    }
    // the comparison means something only if both hold text and shadow
    QVERIFY(alpha_sum(row) > 255 * 300);
    // the effect blurs at half resolution, so its result shifts a little with the parity of the
    // offset; a missing or misplaced shadow differs by far more
    const int difference = max_difference(row, expected);
    QVERIFY2(difference <= 8, qPrintable(QStringLiteral("max difference %1").arg(difference)));
}

void MarqueeLookTest::cycle_ends_where_it_starts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("left to right") << TITLE;
    QTest::newRow("right to left") << HEBREW_TITLE;
}

void MarqueeLookTest::cycle_ends_where_it_starts() {
    QFETCH(QString, text);
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 60);
    label.show();
    label.set_content(text, FAMILY, 36);
    const QImage start = render_area(label, label.rect());
    nowstrip::MarqueeProbe::set_offset(label, -(label.shown_width() + MarqueeLabel::GAP));
    QCOMPARE(render_area(label, label.rect()), start);
    nowstrip::MarqueeProbe::set_offset(label, -1);
    QVERIFY(render_area(label, label.rect()) != start);
}

void MarqueeLookTest::cached_images_follow_the_look() {
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 60);
    label.show();
    label.set_content(QStringLiteral("Short"), FAMILY, 36);
    const auto built = [&label] {
        render_area(label, label.rect());
        return label.strip().built_tiles();
    };
    const int first = built();
    QCOMPARE(first, 1); // a text that fits is one image

    label.set_content(QStringLiteral("Short"), FAMILY, 36);
    label.update_color(QStringLiteral("#ffffff"));
    QCOMPARE(built(), first);

    label.update_color(QStringLiteral("#ff0000"));
    QCOMPARE(built(), first + 1);
    label.set_content(QStringLiteral("Short"), FAMILY, 30);
    QCOMPARE(built(), first + 2);
    label.set_content(QStringLiteral("Shorter"), FAMILY, 30);
    QCOMPARE(built(), first + 3);
    label.resize(ROW_WIDTH + 10, label.height());
    QCOMPARE(built(), first + 4);

    // a scrolling row keeps its tiles while it only moves or the row only widens
    label.set_content(TITLE, FAMILY, 30);
    const int scrolling = built();
    nowstrip::MarqueeProbe::set_offset(label, -10);
    label.resize(ROW_WIDTH + 20, label.height());
    QCOMPARE(built(), scrolling);
}

void MarqueeLookTest::only_a_moving_row_repaints() {
    QWidget window;
    auto* fits = new MarqueeLabel(false);
    auto* scrolls = new MarqueeLabel(true);
    fits->setParent(&window);
    scrolls->setParent(&window);
    fits->setGeometry(0, 0, ROW_WIDTH, 40);
    scrolls->setGeometry(0, 40, ROW_WIDTH, 60);
    window.resize(ROW_WIDTH, 100);
    window.show();
    fits->set_content(QStringLiteral("Artist"), FAMILY, 24);
    scrolls->set_content(TITLE, FAMILY, 36);
    QCoreApplication::processEvents();
    // inactive anyway for the one that fits; ticks below are driven by hand
    nowstrip::MarqueeProbe::stop_clock(*fits);
    nowstrip::MarqueeProbe::stop_clock(*scrolls);
    PaintCounter fit_paints(fits);
    PaintCounter scroll_paints(scrolls);

    // snapshots with the same texts, and ticks during the hold
    for (int i = 0; i < 5; ++i) {
        fits->set_content(QStringLiteral("Artist"), FAMILY, 24);
        scrolls->set_content(TITLE, FAMILY, 36);
        tick(*scrolls);
        QCoreApplication::processEvents();
    }
    QCOMPARE(fit_paints.paints, 0);
    QCOMPARE(scroll_paints.paints, 0);

    nowstrip::MarqueeProbe::end_hold(*scrolls);
    tick(*scrolls);
    QCoreApplication::processEvents();
    QCOMPARE(scroll_paints.paints, 1);
    QCOMPARE(fit_paints.paints, 0);
}

void MarqueeLookTest::rows_moving_together_share_frames() {
    // The strip's two rows in a translucent window, the second set half a tick after the first:
    // every frame of the window costs a redraw and a hand-over to the window system, so both
    // rows must take each step in the same frame.
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* artist = new MarqueeLabel(false);
    auto* title = new MarqueeLabel(true);
    artist->setParent(&window);
    title->setParent(&window);
    artist->setGeometry(0, 0, ROW_WIDTH, 40);
    title->setGeometry(0, 40, ROW_WIDTH, 60);
    window.resize(ROW_WIDTH, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    artist->set_content(TITLE, FAMILY, 24);
    nowstrip::MarqueeProbe::end_hold(*artist);
    QTest::qWait(MarqueeLabel::TICK_MS / 2);
    title->set_content(TITLE, FAMILY, 36);
    nowstrip::MarqueeProbe::end_hold(*title);
    QTest::qWait(5 * MarqueeLabel::TICK_MS);

    PaintCounter frames(&window);
    const int artist_from = artist->scroll_offset();
    const int title_from = title->scroll_offset();
    QTest::qWait(50 * MarqueeLabel::TICK_MS);
    const int steps = artist_from - artist->scroll_offset();
    // far from the end of a cycle, where the offset starts over
    QVERIFY(steps > 10 && steps < title->shown_width() / 2);
    // one frame per step, give or take the one in flight at either end
    QVERIFY2(frames.paints <= steps + 2,
             qPrintable(QStringLiteral("%1 frames for %2 steps").arg(frames.paints).arg(steps)));
    QCOMPARE(title_from - title->scroll_offset(), steps);
}

void MarqueeLookTest::megabyte_title_keeps_the_cache_bounded() {
    QString huge;
    while (huge.size() < (1 << 20))
        huge += TITLE + QLatin1Char(' ');
    MarqueeLabel label(true);
    label.resize(ROW_WIDTH, 60);
    label.show();
    label.set_content(huge, FAMILY, 36);
    QVERIFY(label.scrolling());
    // measured in pieces, the width may differ from one whole measurement by a few pixels of
    // kerning at the cuts, never by more
    const int whole = QFontMetrics(label.font()).horizontalAdvance(huge);
    QVERIFY2(std::abs(label.shown_width() - whole) <= whole / 10000,
             qPrintable(QStringLiteral("%1 vs %2").arg(label.shown_width()).arg(whole)));

    const int most = (ROW_WIDTH + ShadowStrip::TILE_WIDTH - 1) / ShadowStrip::TILE_WIDTH + 3;
    for (const int offset : {0, -300, -1000, -123457, -(label.shown_width() / 2),
                             -label.shown_width(), -(label.shown_width() + 70)}) {
        nowstrip::MarqueeProbe::set_offset(label, offset);
        const QImage row = render_area(label, label.rect());
        QVERIFY(alpha_sum(row) > 0);
        QVERIFY(label.strip().cached_tiles() <= most);
    }
    QVERIFY(label.strip().built_tiles() < 40);
}

QTEST_MAIN(MarqueeLookTest)
#include "marquee_look_test.moc"
