/*
 * Feeds scripted mouse events into a media window and checks where the window ends up, which steps
 * write settings.json and which cursor appears near the right edge. The table rows hold lists of
 * steps made by small factory functions, and send() turns a step into a QMouseEvent whose local
 * position depends on where earlier steps left the window. The settings file is deleted before a
 * step is sent, so its presence afterwards shows that the step saved. Window and settings folder
 * are built anew for a row, so no row depends on another.
 */
#include "media_widget.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using nowstrip::MediaWidget;

namespace {

// Holds no local position, because the window can move between two steps and send() has to work it
// out at the time.
struct MouseStep {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    QPointF global; // the pointer in screen coordinates
};
using MouseSteps = QList<MouseStep>;

// `held` names the buttons already down; the pressed one is added, as Qt reports the state after
// the event. A right press with left held gives buttons left | right.
MouseStep press(Qt::MouseButton button, QPointF global, Qt::MouseButtons held = {}) {
    return {QEvent::MouseButtonPress, button, held | button, global};
}
MouseStep double_click(Qt::MouseButton button, QPointF global) {
    return {QEvent::MouseButtonDblClick, button, button, global};
}
MouseStep drag_to(QPointF global, Qt::MouseButtons held = Qt::LeftButton) {
    return {QEvent::MouseMove, Qt::NoButton, held, global};
}
MouseStep release(Qt::MouseButton button, QPointF global, Qt::MouseButtons still_held = {}) {
    return {QEvent::MouseButtonRelease, button, still_held, global};
}

// QApplication::notify rounds global positions to whole pixels, so fractional pointer positions
// are handed straight to the window's own event dispatch.
class DragProbe : public MediaWidget {
public:
    using MediaWidget::event;
    using MediaWidget::MediaWidget;
};

// Local coordinates follow the window's current place, as the window system gives them.
void send(DragProbe& window, const MouseStep& step) {
    // With the window at x = 100, global 830 is local 730; once a drag has moved it to 110, global
    // 850 is local 740.
    const QPointF local = step.global - QPointF(window.geometry().topLeft());
    QMouseEvent event(step.type, local, local, step.global, step.button, step.buttons,
                      Qt::NoModifier);
    window.event(&event);
}

nlohmann::json read_json(const QString& path) {
    std::ifstream in(path.toStdString());
    return nlohmann::json::parse(in);
}

} // namespace

Q_DECLARE_METATYPE(MouseSteps)

class DragTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drag_table_data();
    void drag_table();
    void cursor_shape_follows_resize_zone_data();
    void cursor_shape_follows_resize_zone();
};

// The window starts at (100, 100), 750 x 180 unless a row says otherwise, so its local x = 730 is
// global x = 830. `saves` has one letter per step: s when that step wrote the settings file.
void DragTest::drag_table_data() {
    QTest::addColumn<int>("start_width");
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<QRect>("end");
    QTest::addColumn<QString>("saves");

    const Qt::MouseButton L = Qt::LeftButton;
    const Qt::MouseButton R = Qt::RightButton;

    QTest::newRow("click without movement saves")
        << 750 << MouseSteps{press(L, {300, 150}), release(L, {300, 150})}
        << QRect(100, 100, 750, 180) << ".s";
    QTest::newRow("move follows the pointer from the press")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({320, 170}), drag_to({500, 90}),
                      release(L, {500, 90})}
        << QRect(300, 40, 750, 180) << "...s";
    // Global 830 is local 730, the last whole pixel that moves a 750 wide window; the next two
    // rows put the resize zone at anything above width - 20, fractions included.
    QTest::newRow("x = 730 moves")
        << 750 << MouseSteps{press(L, {830, 150}), drag_to({840, 155}), release(L, {840, 155})}
        << QRect(110, 105, 750, 180) << "..s";
    QTest::newRow("x = 731 resizes, keeping left edge and height")
        << 750 << MouseSteps{press(L, {831, 150}), drag_to({841, 190}), release(L, {841, 190})}
        << QRect(100, 100, 760, 180) << "..s";
    // The drag adds 20. The release lies at 19.5 from the press and must not set the width again,
    // or truncation would give 769.
    QTest::newRow("x = 730.5 resizes")
        << 750 << MouseSteps{press(L, {830.5, 150}), drag_to({850.5, 150}), release(L, {850, 150})}
        << QRect(100, 100, 770, 180) << "..s";
    QTest::newRow("resize stops at 450")
        << 750
        << MouseSteps{press(L, {840, 150}), drag_to({100, 150}), drag_to({-2000, 150}),
                      release(L, {-2000, 150})}
        << QRect(100, 100, 450, 180) << "...s";
    QTest::newRow("resize has no upper limit")
        << 750 << MouseSteps{press(L, {840, 150}), drag_to({1640, 150}), release(L, {1640, 150})}
        << QRect(100, 100, 1550, 180) << "..s";
    // At width 420 the zone begins above 400, so local 410 resizes; 420 + 1 is then raised to the
    // minimum of 450.
    QTest::newRow("resize starting below 450 jumps to 450")
        << 420 << MouseSteps{press(L, {510, 150}), drag_to({511, 150}), release(L, {511, 150})}
        << QRect(100, 100, 450, 180) << "..s";
    // The offset is truncated before it is added: -0.5 becomes 0 and the width stays 750, whereas
    // truncating 749.5 would give 749.
    QTest::newRow("resize by -0.5 truncates to nothing")
        << 750 << MouseSteps{press(L, {840, 150}), drag_to({839.5, 150}), release(L, {839.5, 150})}
        << QRect(100, 100, 750, 180) << "..s";
    QTest::newRow("resize by -1.9 truncates to -1")
        << 750 << MouseSteps{press(L, {840, 150}), drag_to({838.1, 150}), release(L, {838.1, 150})}
        << QRect(100, 100, 749, 180) << "..s";
    // Moving rounds where resizing truncates, and halves go away from zero: -0.5 gives 99 here,
    // +0.5 gives 101 in the next row.
    QTest::newRow("move by -0.5 rounds one pixel left and up")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({299.5, 149.5}), release(L, {299.5, 149.5})}
        << QRect(99, 99, 750, 180) << "..s";
    QTest::newRow("move by +0.5 rounds one pixel right and down")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({300.5, 150.5}), release(L, {300.5, 150.5})}
        << QRect(101, 101, 750, 180) << "..s";
    QTest::newRow("move by -0.4 stays")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({299.6, 149.6}), release(L, {299.6, 149.6})}
        << QRect(100, 100, 750, 180) << "..s";
    QTest::newRow("right button starts nothing")
        << 750 << MouseSteps{press(R, {300, 150}), drag_to({400, 200}, R), release(R, {400, 200})}
        << QRect(100, 100, 750, 180) << "...";
    QTest::newRow("middle button starts nothing")
        << 750
        << MouseSteps{press(Qt::MiddleButton, {840, 150}), drag_to({900, 150}, Qt::MiddleButton),
                      release(Qt::MiddleButton, {900, 150})}
        << QRect(100, 100, 750, 180) << "...";
    // A left button reported as held is not enough to drag; without a press before it the move
    // leaves the window alone.
    QTest::newRow("release without a drag saves nothing")
        << 750 << MouseSteps{release(L, {300, 150}), drag_to({350, 150})}
        << QRect(100, 100, 750, 180) << "..";
    // The window stays at x = 120, where the right press found it. The first release, of whichever
    // button, ends the drag and saves; the later move and release do nothing, as this row and the
    // next show.
    QTest::newRow("right press during a left drag stops following, right release saves")
        << 750 << MouseSteps{press(L, {300, 150}),
                             drag_to({320, 150}),
                             press(R, {320, 150}, Qt::LeftButton),
                             drag_to({400, 150}, L | R),
                             release(R, {400, 150}, L),
                             drag_to({450, 150}),
                             release(L, {450, 150})}
        << QRect(120, 100, 750, 180) << "....s..";
    QTest::newRow("right press during a left drag stops following, left release saves")
        << 750 << MouseSteps{press(L, {300, 150}),
                             drag_to({320, 150}),
                             press(R, {320, 150}, Qt::LeftButton),
                             drag_to({400, 150}, L | R),
                             release(L, {400, 150}, R),
                             drag_to({450, 150}, R),
                             release(R, {450, 150})}
        << QRect(120, 100, 750, 180) << "....s..";
    // The move is ignored but the drag is not cancelled, so the release still saves.
    QTest::newRow("a move with no button held does not drag")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({400, 150}, Qt::NoButton),
                      release(L, {400, 150})}
        << QRect(100, 100, 750, 180) << "..s";
    // The first drag leaves the window at x = 110, so the second press at 850 is local 740, inside
    // the zone: 20 more pixels widen 750 to 770.
    QTest::newRow("a second left press chooses the mode anew")
        << 750
        << MouseSteps{press(L, {300, 150}), drag_to({310, 150}), press(L, {850, 150}),
                      drag_to({870, 150}), release(L, {870, 150})}
        << QRect(110, 100, 770, 180) << "....s";
    // Qt sends a double-click in place of the second press, so it has to start a drag like a press
    // for its release to save.
    QTest::newRow("double-click saves twice")
        << 750
        << MouseSteps{press(L, {300, 150}), release(L, {300, 150}), double_click(L, {300, 150}),
                      release(L, {300, 150})}
        << QRect(100, 100, 750, 180) << ".s.s";
}

void DragTest::drag_table() {
    QFETCH(int, start_width);
    QFETCH(MouseSteps, steps);
    QFETCH(QRect, end);
    QFETCH(QString, saves);
    QCOMPARE(saves.size(), steps.size());

    QTemporaryDir dir;
    DragProbe window(dir.path());
    window.show();
    window.setGeometry(100, 100, start_width, MediaWidget::HEIGHT);
    QCOMPARE(window.geometry(), QRect(100, 100, start_width, MediaWidget::HEIGHT));

    const QString file = dir.filePath(QStringLiteral("settings.json"));
    QString written;
    for (const MouseStep& step : steps) {
        // Without this a save in an earlier step would be counted again for the later ones.
        QFile::remove(file);
        send(window, step);
        written += QFile::exists(file) ? QLatin1Char('s') : QLatin1Char('.');
    }
    QCOMPARE(window.geometry(), end);
    QCOMPARE(written, saves);
    if (saves.endsWith(QLatin1Char('s'))) {
        const auto saved = read_json(file);
        QCOMPARE(saved["x"].get<int>(), end.x());
        QCOMPARE(saved["y"].get<int>(), end.y());
        QCOMPARE(saved["width"].get<int>(), end.width());
    }
}

void DragTest::cursor_shape_follows_resize_zone_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<Qt::CursorShape>("shape");

    QTest::newRow("730 of 750") << 750 << 730.0 << Qt::MouseButtons() << Qt::ArrowCursor;
    QTest::newRow("731 of 750") << 750 << 731.0 << Qt::MouseButtons() << Qt::SizeHorCursor;
    QTest::newRow("749 of 750") << 750 << 749.0 << Qt::MouseButtons() << Qt::SizeHorCursor;
    QTest::newRow("0 of 750") << 750 << 0.0 << Qt::MouseButtons() << Qt::ArrowCursor;
    // At width 900 the zone starts above 880: 731 no longer counts and 881 does, so the zone
    // follows the current width.
    QTest::newRow("731 of 900") << 900 << 731.0 << Qt::MouseButtons() << Qt::ArrowCursor;
    QTest::newRow("881 of 900") << 900 << 881.0 << Qt::MouseButtons() << Qt::SizeHorCursor;
    QTest::newRow("right button held")
        << 750 << 740.0 << Qt::MouseButtons(Qt::RightButton) << Qt::SizeHorCursor;
}

void DragTest::cursor_shape_follows_resize_zone() {
    QFETCH(int, width);
    QFETCH(double, x);
    QFETCH(Qt::MouseButtons, held);
    QFETCH(Qt::CursorShape, shape);

    QTemporaryDir dir;
    DragProbe window(dir.path());
    window.show();
    window.setGeometry(100, 100, width, MediaWidget::HEIGHT);
    // Start from the other shape so the move has to set it.
    window.setCursor(shape == Qt::ArrowCursor ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // The window stands at x = 100, so adding it turns the local x into a global one; `held`
    // replaces drag_to's default left button.
    send(window, drag_to({100 + x, 150}, held));
    QCOMPARE(window.cursor().shape(), shape);
    QCOMPARE(window.geometry(), QRect(100, 100, width, MediaWidget::HEIGHT));
}

QTEST_MAIN(DragTest)
#include "drag_test.moc"
