/*
 * Runs the strip's window against a scripted service and checks both directions: sessions must
 * show up in the labels and the play button, and clicks must arrive in the service's log. The
 * poller works on its own thread, so polled state is awaited with a timeout, and
 * wait_for_commands() stands between a click and a look at the log. Tests of commands stop the
 * polling first, so that no snapshot replaces the state they set by hand. Test and window share
 * the service, which lets a test change its sessions while the window lives.
 */
#include "marquee_label.h"
#include "media_widget.h"
#include "scripted_media_service.h"
#include "shadow_button.h"
#include "window_fixture.h"

#include <QTest>
#include <QTimer>

using namespace nowstrip;
using namespace nowstrip::testing;
using namespace std::chrono_literals;

// The strip with a scripted media service behind it: snapshots in, commands out.
class TestMediaWidgetMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snapshot_reaches_the_window();
    void play_button_sends_by_status_data();
    void play_button_sends_by_status();
    void prev_and_next_send_their_words();
    void quit_stops_the_poller();
    void unavailable_service_keeps_the_construction_state();
};

void TestMediaWidgetMedia::snapshot_reaches_the_window() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc", "Song", "Band")});
    WindowFixture f({}, service);
    MediaWidget& widget = *f.window;

    // Only the title is awaited; the other parts come from the same snapshot and must be there
    // with it.
    QTRY_COMPARE_WITH_TIMEOUT(row(widget, "title")->shown_text(), QStringLiteral("Song"), 5000);
    QCOMPARE(row(widget, "artist")->shown_text(), QStringLiteral("Band"));
    QCOMPARE(heard_state(widget), PlaybackState::playing);
    QCOMPARE(part<QPushButton>(widget, "play")->text(), QStringLiteral("PAUSE"));

    // Status and title change together, so one wait on the state covers both.
    service->set_sessions({session("vlc", Reply<PlaybackStatus>::ok(PlaybackStatus::paused),
                                   Reply<MediaProperties>::ok({"Other", "Band"}))});
    QTRY_COMPARE_WITH_TIMEOUT(heard_state(widget), PlaybackState::paused, 5000);
    QCOMPARE(part<QPushButton>(widget, "play")->text(), QStringLiteral("PLAY"));
    QCOMPARE(row(widget, "title")->shown_text(), QStringLiteral("Other"));
}

void TestMediaWidgetMedia::play_button_sends_by_status_data() {
    QTest::addColumn<PlaybackState>("status");
    QTest::addColumn<std::string>("sent");
    QTest::newRow("playing") << PlaybackState::playing << std::string("send pause vlc");
    QTest::newRow("paused") << PlaybackState::paused << std::string("send play vlc");
    QTest::newRow("idle") << PlaybackState::idle << std::string("send play vlc");
}

// The service's session is playing in every row, while the widget is told the row's status. In the
// "paused" row the click must still send play, so the choice follows what the strip shows.
void TestMediaWidgetMedia::play_button_sends_by_status() {
    QFETCH(PlaybackState, status);
    QFETCH(std::string, sent);
    // Unavailable for the poller would also block commands; poll an empty desktop instead.
    auto service = std::make_shared<ScriptedMediaService>();
    WindowFixture f({}, service);
    MediaWidget& widget = *f.window;
    // Stopped before the session exists, so no poll can deliver it and overwrite update_data().
    // Commands still go through after this.
    widget.poller().stop();
    service->set_sessions({playing("vlc")});
    widget.update_data({QStringLiteral("t"), QStringLiteral("a"), status});
    const QString label = part<QPushButton>(widget, "play")->text();

    QTest::mouseClick(part<QPushButton>(widget, "play"), Qt::LeftButton);

    QVERIFY(widget.poller().wait_for_commands(5000ms));
    QCOMPARE(service->log().back(), sent);
    // One click sends its command once, not again on a retry.
    QCOMPARE(service->count(sent), 1);
    QCOMPARE(part<QPushButton>(widget, "play")->text(),
             label); // the next snapshot relabels it, not the click
    QCOMPARE(heard_state(widget), status);
}

void TestMediaWidgetMedia::prev_and_next_send_their_words() {
    auto service = std::make_shared<ScriptedMediaService>();
    WindowFixture f({}, service);
    MediaWidget& widget = *f.window;
    widget.poller().stop();
    // The playing session comes second, so a command sent simply to the first one would go to "a"
    // and fail the test.
    service->set_sessions({paused("a"), playing("b")});
    widget.update_data({QStringLiteral("t"), QStringLiteral("a"), PlaybackState::playing});

    QTest::mouseClick(part<QPushButton>(widget, "prev"), Qt::LeftButton);
    QVERIFY(widget.poller().wait_for_commands(5000ms));
    QCOMPARE(service->log().back(), std::string("send previous b"));
    QTest::mouseClick(part<QPushButton>(widget, "next"), Qt::LeftButton);
    QVERIFY(widget.poller().wait_for_commands(5000ms));
    QCOMPARE(service->log().back(), std::string("send next b"));
}

void TestMediaWidgetMedia::quit_stops_the_poller() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc", "Song", "Band")});
    // A call in flight at Quit: the exit waits for it instead of leaving the thread running.
    service->hang("media_properties vlc", 150ms);
    WindowFixture f({}, service);
    auto& widget = f.window;
    QTRY_VERIFY_WITH_TIMEOUT(widget->poller().isRunning(), 5000);

    QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(widget->poller().isFinished());
    const auto calls = service->log().size();
    // If the thread were still polling, 400 ms would leave room for more calls, each held for 150
    // ms, and the log would grow.
    QTest::qWait(400);
    QCOMPARE(service->log().size(), calls);
    widget.reset();
}

void TestMediaWidgetMedia::unavailable_service_keeps_the_construction_state() {
    // False makes the service unavailable. It still has a playing session, so any use of it would
    // show in the title or the state.
    auto service = std::make_shared<ScriptedMediaService>(false);
    service->set_sessions({playing("vlc", "Song", "Band")});
    WindowFixture f({}, service);
    MediaWidget& widget = *f.window;
    const QString title = row(widget, "title")->shown_text();
    // Nothing here tells the poller to stop; it has to end by itself. The pause after it gives
    // updates already queued time to reach the window.
    QVERIFY(widget.poller().wait(5000));
    QTest::qWait(300);
    QCOMPARE(row(widget, "title")->shown_text(), title);
    QCOMPARE(heard_state(widget), PlaybackState::idle);
    QTest::mouseClick(part<QPushButton>(widget, "play"), Qt::LeftButton);
    // The log must hold neither a poll nor the click's command.
    QVERIFY(service->log().empty());
}

QTEST_MAIN(TestMediaWidgetMedia)
#include "media_widget_media_test.moc"
