/*
 * Checks where a saved strip opens on the screens at hand. The table-driven test feeds
 * reachable_geometry plain rectangles, so it needs no real monitors, and runs the rows that fall
 * back to the default point a second time without one. The other test goes through a whole
 * MediaWidget built over a settings file, and checks that correcting the window's place leaves
 * both the settings record and the file alone.
 */
#include "media_widget.h"
#include "screen_placement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using nowstrip::MediaWidget;

class ScreenPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void window_lost_off_screen_opens_at_default();
};

void ScreenPlacementTest::placement_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("opened");

    // A 1920 x 1080 primary screen with a 1280 x 1024 one to its left; a grip of 290 pixels.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    const QSize size(750, 180);
    const QRect fallback(QPoint(100, 100), size);

    QTest::newRow("on the primary screen")
        << QRect(300, 40, 750, 180) << two << QRect(300, 40, 750, 180);
    QTest::newRow("on the left screen, negative x kept")
        << QRect(-900, 200, 750, 180) << two << QRect(-900, 200, 750, 180);
    // The grip covers x -300 to -11, all of it on the left screen, so the strip may straddle the
    // two.
    QTest::newRow("grip on the left screen, the rest on the primary")
        << QRect(-300, 10, 750, 180) << two << QRect(-300, 10, 750, 180);
    // The grip ends at 1500 + 290 = 1790, short of 1920, so the strip stays although its right
    // part is cut off.
    QTest::newRow("right part off the screen's edge")
        << QRect(1500, 40, 750, 180) << two << QRect(1500, 40, 750, 180);
    QTest::newRow("grip touching the bottom edge")
        << QRect(300, 900, 750, 180) << two << QRect(300, 900, 750, 180);
    // 901 + 180 is one more than 1080, so the strip moves up to 1080 - 180 = 900.
    QTest::newRow("one row below the bottom edge")
        << QRect(300, 901, 750, 180) << two << QRect(300, 900, 750, 180);
    QTest::newRow("only its transparent bottom on screen")
        << QRect(300, 1070, 750, 180) << two << QRect(300, 900, 750, 180);
    // A single shared pixel still counts as being on the screen: the strip is pulled on whole, to
    // 1920 - 750 = 1170 and 900, not sent to the default.
    QTest::newRow("one pixel overlapping the corner")
        << QRect(1919, 1079, 750, 180) << two << QRect(1170, 900, 750, 180);
    // The grip starts 120 pixels left of the screen's edge at -1280 and is moved to that edge.
    QTest::newRow("caption half off the leftmost screen")
        << QRect(-1400, 200, 750, 180) << two << QRect(-1280, 200, 750, 180);
    // This screen is 1024 high, so the lowest place is 1024 - 180 = 844.
    QTest::newRow("below the shorter left screen")
        << QRect(-900, 900, 750, 180) << two << QRect(-900, 844, 750, 180);
    QTest::newRow("wider than its screen")
        << QRect(300, 40, 5000, 180) << two << QRect(0, 40, 1920, 180);
    // Column 1920 is the first one outside the screen: touching is not overlapping, so the default
    // applies.
    QTest::newRow("just right of the primary screen")
        << QRect(1920, 0, 750, 180) << two << fallback;
    QTest::newRow("below the left screen, beside the primary")
        << QRect(-1000, 1024, 750, 180) << two << fallback;
    QTest::newRow("where an unplugged screen was") << QRect(2500, 300, 750, 180) << two << fallback;
    QTest::newRow("above every screen") << QRect(0, -180, 750, 180) << two << fallback;
    // With no screen to measure against, the saved place comes back unchanged.
    QTest::newRow("no screens known")
        << QRect(5000, 5000, 750, 180) << QList<QRect>() << QRect(5000, 5000, 750, 180);
}

void ScreenPlacementTest::placement() {
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, opened);
    QCOMPARE(nowstrip::reachable_geometry(saved, 290, screens, QPoint(100, 100)), opened);
    // During a session, a strip no screen shows goes to the nearest one instead.
    if (opened.topLeft() == QPoint(100, 100) && saved.topLeft() != opened.topLeft()) {
        // Without a default point the result must lie whole within one screen, and must not be the
        // default by accident.
        const QRect kept = nowstrip::reachable_geometry(saved, 290, screens, std::nullopt);
        QVERIFY(std::any_of(screens.begin(), screens.end(),
                            [&kept](const QRect& s) { return s.contains(kept); }));
        QVERIFY(kept.topLeft() != QPoint(100, 100));
    }
}

void ScreenPlacementTest::window_lost_off_screen_opens_at_default() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    const QByteArray text =
        QStringLiteral("{\"x\": %1, \"y\": 20, \"width\": 750}").arg(screen.right() + 500).toUtf8();
    {
        // The inner block closes the file, so the text is on disk before the widget reads it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    MediaWidget lost(dir.path());
    QCOMPARE(lost.pos(), QPoint(100, 100));
    // Only the window moved: the record and the file keep the saved place until a commit.
    QCOMPARE(lost.settings()["x"].get<int>(), screen.right() + 500);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), text);

    QTemporaryDir dir2;
    QFile out(dir2.filePath(QStringLiteral("settings.json")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("{\"x\": -300, \"y\": -50}").toUtf8());
    out.close();
    // Its caption half off the screen: pulled on, whole.
    MediaWidget partly(dir2.path());
    // With the screen at the origin, -300 + 750 leaves 450 columns on it: an overlap, so the strip
    // goes to the nearest corner and not to (100, 100).
    QCOMPARE(partly.pos(), screen.topLeft());
}

QTEST_MAIN(ScreenPlacementTest)
#include "screen_placement_test.moc"
