#include "settings_store.h"
#include "strip_placement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using nowstrip::SettingsStore;
using nowstrip::StripPlacement;

namespace {

// A 1920 x 1080 primary screen with a 1280 x 1024 one to its left.
const QList<QRect> TWO_SCREENS{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
constexpr int GRIP = 290;

// A window placed over a settings file, on screens the test sets. Hidden: where it is put is
// what the toolkit is told, which is all the placement reads or writes.
struct Placed {
    explicit Placed(const QByteArray& settings, QList<QRect> attached = TWO_SCREENS)
        : screens(std::move(attached)) {
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
        file.close();
        store = std::make_unique<SettingsStore>(dir.path());
        placement = std::make_unique<StripPlacement>(
            window, *store, [] { return GRIP; }, [this] { return screens; });
        // As wide as the setting, as the strip is once its widgets are laid out.
        window.resize(nowstrip::setting_int(store->record(), nowstrip::WIDTH_KEY), 180);
    }
    QByteArray file_text() const {
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QList<QRect> screens;
    QWidget window;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<StripPlacement> placement;
};

// What happens to the window in one step, and where it stands once the event loop has run.
struct Step {
    enum Kind { reported, reported_while_dragging, placed_again, dragged } kind;
    QPoint at; // where the window system reports it, or where the drag left it
    QPoint stands;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class StripPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opens_data();
    void opens();
    void follows_screens_that_come_and_go();
    void asserts_its_place_once_data();
    void asserts_its_place_once();
    void remembers_where_it_was_put();
};

void StripPlacementTest::opens_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("opened");

    QTest::newRow("where it was left")
        << QByteArray(R"({"x": -900, "y": 200})") << QRect(-900, 200, 750, 180);
    // At start, a strip no screen shows starts again at the default place, not the nearest edge.
    QTest::newRow("where an unplugged screen was")
        << QByteArray(R"({"x": 2500, "y": 300})") << QRect(100, 100, 750, 180);
    QTest::newRow("caption half off the leftmost screen")
        << QByteArray(R"({"x": -1400, "y": 200})") << QRect(-1280, 200, 750, 180);
    QTest::newRow("wider than its screen")
        << QByteArray(R"({"x": 300, "y": 40, "width": 5000})") << QRect(0, 40, 1920, 180);
}

void StripPlacementTest::opens() {
    QFETCH(QByteArray, settings);
    QFETCH(QRect, opened);
    Placed placed(settings);
    const auto record = placed.store->record();
    placed.placement->place_at_start();
    QCOMPARE(placed.window.geometry(), opened);
    QCOMPARE(placed.placement->position(), opened.topLeft());
    // Only the window moved: the record and the file keep what the user set until a commit.
    QCOMPARE(placed.store->record(), record);
    QCOMPARE(placed.file_text(), settings);
}

void StripPlacementTest::follows_screens_that_come_and_go() {
    Placed placed(R"({"x": 1500, "y": 300, "width": 1100})");
    placed.placement->place_at_start();
    QCOMPARE(placed.window.geometry(), QRect(1500, 300, 1100, 180));

    // The primary screen goes: once the burst is over, the strip stands on the nearest one, whole.
    placed.screens = {QRect(-1280, 0, 1280, 1024)};
    placed.placement->follow_screens();
    QCOMPARE(placed.window.pos(), QPoint(1500, 300));
    QCoreApplication::processEvents();
    QCOMPARE(placed.window.geometry(), QRect(-1100, 300, 1100, 180));

    // A narrower screen takes it narrowed; back on a wide one it has the width the user set.
    placed.screens = {QRect(0, 0, 800, 600)};
    placed.placement->follow_screens();
    QCoreApplication::processEvents();
    QCOMPARE(placed.window.geometry(), QRect(0, 300, 800, 180));
    placed.screens = TWO_SCREENS;
    placed.placement->follow_screens();
    QCoreApplication::processEvents();
    QCOMPARE(placed.window.geometry(), QRect(0, 300, 1100, 180));

    // None of it is the user's doing: nothing recorded, nothing written.
    QCOMPARE(placed.store->record()["x"].get<int>(), 1500);
    QCOMPARE(placed.file_text(), QByteArray(R"({"x": 1500, "y": 300, "width": 1100})"));
}

void StripPlacementTest::asserts_its_place_once_data() {
    QTest::addColumn<QList<Step>>("steps");
    const QPoint put(300, 40);
    const QPoint origin(0, 0);

    QTest::newRow("a report that differs is corrected")
        << QList<Step>{{Step::reported, origin, put}};
    QTest::newRow("once: a manager that places windows itself is left to it")
        << QList<Step>{{Step::reported, origin, put}, {Step::reported, origin, origin}};
    QTest::newRow("a report of where it was put uses nothing up")
        << QList<Step>{{Step::reported, put, put}, {Step::reported, origin, put}};
    QTest::newRow("a drag is the user's") << QList<Step>{
        {Step::reported_while_dragging, origin, origin}, {Step::reported, QPoint(10, 10), put}};
    QTest::newRow("asserted anew after it is placed again")
        << QList<Step>{{Step::reported, origin, put},
                       {Step::placed_again, put, put},
                       {Step::reported, origin, put}};
    QTest::newRow("asserted anew where a drag left it")
        << QList<Step>{{Step::reported, origin, put},
                       {Step::dragged, QPoint(500, 60), QPoint(500, 60)},
                       {Step::reported, origin, QPoint(500, 60)}};
}

void StripPlacementTest::asserts_its_place_once() {
    QFETCH(QList<Step>, steps);
    Placed placed(R"({"x": 300, "y": 40})");
    placed.placement->place_at_start();
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::reported:
        case Step::reported_while_dragging:
            // What the toolkit believes once the window system has reported it.
            placed.window.move(step.at);
            placed.placement->system_moved(step.kind == Step::reported_while_dragging);
            break;
        case Step::placed_again:
            placed.placement->place_again();
            break;
        case Step::dragged:
            placed.window.move(step.at);
            placed.placement->user_moved(step.at);
            break;
        }
        QCoreApplication::processEvents();
        QCOMPARE(placed.window.pos(), step.stands);
    }
}

void StripPlacementTest::remembers_where_it_was_put() {
    Placed placed(R"({"x": 300, "y": 40})");
    placed.placement->place_at_start();
    // Widened from the menu, then reported at its frame's origin by a window manager: the record
    // takes where the strip was put, not what the toolkit believes.
    placed.window.resize(900, 180);
    placed.window.move(0, 0);
    placed.placement->remember_geometry();
    QCOMPARE(placed.store->record()["x"].get<int>(), 300);
    QCOMPARE(placed.store->record()["y"].get<int>(), 40);
    QCOMPARE(placed.store->record()["width"].get<int>(), 900);
    // Recorded, not written: the strip writes when the user lets go.
    QCOMPARE(placed.file_text(), QByteArray(R"({"x": 300, "y": 40})"));

    placed.placement->user_moved(QPoint(-700, 500));
    QCOMPARE(placed.placement->position(), QPoint(-700, 500));
    QCOMPARE(placed.store->record()["x"].get<int>(), -700);
    QCOMPARE(placed.store->record()["y"].get<int>(), 500);
}

QTEST_MAIN(StripPlacementTest)
#include "strip_placement_test.moc"
