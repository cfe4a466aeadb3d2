/*
 * Exercises MediaWorker against a scripted media service, so that each answer, failure and delay
 * of the media side is chosen by the test. The tick rows call MediaWorker::read_snapshot directly
 * on a manager; the other tests create a worker, start its polling thread or give it commands, and
 * then judge it by two traces. One trace is the snapshots that a Receiver collects on the main
 * thread, the other is the call log of the service, which holds text, time and manager number.
 * Both fill while the worker runs, so the tests wait for a condition or for the end of the
 * commands before they compare.
 */
#include "media_worker.h"
#include "scripted_media_service.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>
#include <utility>

using namespace nowstrip;
using namespace nowstrip::testing;
using namespace std::chrono_literals;

// QTest keeps column values in QVariant, so both types must be known to the meta-type system
// before addColumn and QFETCH use them. The macro has to stand outside any namespace, hence the
// fully qualified names.
Q_DECLARE_METATYPE(nowstrip::testing::Listing)
Q_DECLARE_METATYPE(std::optional<nowstrip::NowPlaying>)

namespace {

using Props = Reply<MediaProperties>;
using Status = Reply<PlaybackStatus>;

// Fills the aggregate by position, so the order title, artist, status must match the members of
// NowPlaying.
NowPlaying snapshot(const QString& title, const QString& artist, PlaybackState status) {
    return {title, artist, status};
}

// What a tick yields when there is no session to show: the listing is empty, it failed, or it held
// ignored players alone.
const NowPlaying DEFAULT;

// Collects the snapshots that reach the GUI thread.
class Receiver : public QObject {
public:
    // Passing this as context makes Qt choose the delivery by thread: a signal emitted on the
    // polling thread is queued and runs here once this thread processes events. Without an event
    // loop turning, as in the QTRY macros or qWait, received stays empty.
    explicit Receiver(MediaWorker& worker) {
        connect(&worker, &MediaWorker::data_signal, this, [this](const NowPlaying& s) {
            received.push_back(s);
            // The flag is and-ed with each delivery, so one snapshot on a wrong thread leaves it
            // false for good, whatever follows.
            on_gui_thread = on_gui_thread && QThread::currentThread() == thread();
        });
    }
    // Needs no lock while the slot runs on the thread that also reads it.
    std::vector<NowPlaying> received;
    // Starts true, so it proves something only after at least one snapshot has arrived; a test
    // must check received first.
    bool on_gui_thread = true;
};

} // namespace

// QTest runs each private slot as a case of its own, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending. Each case builds its own service and worker,
// so no log or script carries over.
class TestMediaWorker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tick_data();
    void tick();

    void emits_on_the_gui_thread_every_tick();
    void failed_tick_emits_nothing_and_waits_a_pause();
    void failed_manager_request_is_tried_again_calmly();
    void unavailable_service_ends_the_thread_at_once();
    void stop_interrupts_the_pause();
    void stop_waits_for_a_hanging_call();
    void quit_is_bounded_data();
    void quit_is_bounded();

    void command_data();
    void command();
    void command_uses_a_fresh_manager_each_time();
    void command_does_nothing_without_a_service();
    void commands_never_wait_for_the_player();

    void pinned_player_leaves_and_returns();
    void commands_follow_the_pin_data();
    void commands_follow_the_pin();
    void pinned_player_that_never_answers_freezes_nothing();
};

// An empty optional in the emitted column means that the tick emits nothing, which is not the same
// as emitting the default snapshot. A failed listing gives the default, while a failed read of the
// chosen session gives nothing.
void TestMediaWorker::tick_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<std::optional<NowPlaying>>("emitted");

    const auto playing_status = Status::ok(PlaybackStatus::playing);
    QTest::newRow("no session: default") << Listing::ok({}) << std::optional(DEFAULT);
    QTest::newRow("listing fails: default") << Listing::failed() << std::optional(DEFAULT);
    // The session is playing and has texts, yet the default is expected: mpv is dropped by its app
    // id, before its state can count.
    QTest::newRow("all ignored: default")
        << Listing::ok({playing("mpv", "x", "y")}) << std::optional(DEFAULT);
    QTest::newRow("playing") << Listing::ok({playing("vlc", "Song", "Band")})
                             << std::optional(snapshot("Song", "Band", PlaybackState::playing));
    QTest::newRow("non-ASCII texts intact")
        << Listing::ok({playing("vlc", "Déjà Vu – 夜に駆ける 🎵", "Beyoncé")})
        << std::optional(snapshot(QStringLiteral("Déjà Vu – 夜に駆ける 🎵"),
                                  QStringLiteral("Beyoncé"), PlaybackState::playing));
    QTest::newRow("empty title: Unknown")
        << Listing::ok({playing("vlc", "", "Band")})
        << std::optional(snapshot("Unknown", "Band", PlaybackState::playing));
    QTest::newRow("empty artist: Unknown")
        << Listing::ok({playing("vlc", "Song", "")})
        << std::optional(snapshot("Song", "Unknown", PlaybackState::playing));
    // Blanks are not trimmed and do not count as empty: three spaces go in and three come out.
    QTest::newRow("blank title kept")
        << Listing::ok({playing("vlc", "   ", "Band")})
        << std::optional(snapshot("   ", "Band", PlaybackState::playing));
    // Absent properties are an answer, not a failure, so a snapshot is still emitted. The two
    // placeholder texts replace title and artist, while the status still comes from the playback
    // info.
    QTest::newRow("properties absent")
        << Listing::ok({session("vlc", playing_status, Props::absent())})
        << std::optional(snapshot("Waiting...", "Desktop", PlaybackState::playing));
    // A session without playback info can still be chosen when nothing plays; its texts are shown
    // and the status becomes idle.
    QTest::newRow("playback info absent: IDLE")
        << Listing::ok({session("vlc", Status::absent(), Props::ok({"Song", "Band"}))})
        << std::optional(snapshot("Song", "Band", PlaybackState::idle));
    // The strip tells playing from not.
    for (const auto& [word, status] : {std::pair("stopped", PlaybackStatus::stopped),
                                       std::pair("paused", PlaybackStatus::paused)})
        QTest::addRow("%s: PAUSED", word)
            << Listing::ok({session("vlc", Status::ok(status), Props::ok({"S", "B"}))})
            << std::optional(snapshot("S", "B", PlaybackState::paused));
    // The session is found and playing, but without its texts there is no snapshot at all, not
    // even one with placeholders.
    QTest::newRow("properties fail: nothing")
        << Listing::ok({session("vlc", playing_status, Props::failed())})
        << std::optional<NowPlaying>();

    // The playback state is read twice: once while scanning for a playing session, once for the
    // snapshot. The scripted answers are used in order, so here the scan sees a failure and the
    // tick then sees paused. A failure in the scan must not rule the session out.
    auto scan_fails_tick_reads = session("vlc", Status::failed(), Props::ok({"S", "B"}));
    scan_fails_tick_reads.playback.push_back(Status::ok(PlaybackStatus::paused));
    QTest::newRow("info failed in the scan, read in the tick")
        << Listing::ok({scan_fails_tick_reads})
        << std::optional(snapshot("S", "B", PlaybackState::paused));
    // One scripted failure stands for both reads here, so the session is still chosen as the only
    // one, but the snapshot cannot be made.
    QTest::newRow("info failed in the scan and in the tick")
        << Listing::ok({session("vlc", Status::failed(), Props::ok({"S", "B"}))})
        << std::optional<NowPlaying>();
    // The reverse order: playing() supplies the good answer for the scan, and the failure appended
    // here meets the second read.
    auto info_fails_in_tick = playing("vlc", "S", "B");
    info_fails_in_tick.playback.push_back(Status::failed());
    QTest::newRow("info fails in the tick: nothing")
        << Listing::ok({info_fails_in_tick}) << std::optional<NowPlaying>();
}

void TestMediaWorker::tick() {
    QFETCH(Listing, listing);
    QFETCH(std::optional<NowPlaying>, emitted);
    ScriptedMediaService service;
    service.script({listing});
    auto manager = service.request_manager();

    // Called directly on the manager, without a worker or thread, so the result is the plain
    // outcome of a single tick.
    const auto result = MediaWorker::read_snapshot(*manager);

    // Compared first because QCOMPARE leaves the function on a mismatch; past this line result
    // holds a value whenever emitted does, and can be dereferenced below.
    QCOMPARE(result.has_value(), emitted.has_value());
    if (emitted) {
        QCOMPARE(result->title, emitted->title);
        QCOMPARE(result->artist, emitted->artist);
        QCOMPARE(result->status, emitted->status);
    }
}

// The playing session is listed second, so the expected texts also show that the scan passes over
// the paused one before it.
void TestMediaWorker::emits_on_the_gui_thread_every_tick() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({paused("a"), playing("b", "Song", "Band")});
    MediaWorker worker(service);
    Receiver receiver(worker);
    worker.start();

    // Three snapshots prove that the polling repeats. The macro also turns the event loop, without
    // which the queued signals would not arrive.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 3, 5000);
    worker.stop();
    QVERIFY(receiver.on_gui_thread);
    for (const auto& s : receiver.received)
        QCOMPARE(s, snapshot("Song", "Band", PlaybackState::playing));
    QCOMPARE(service->count("request_manager"), 1); // the manager serves every tick
}

// The first scripted listing has a playing session whose properties fail, the second a readable
// one. If the failed tick had emitted anything, that would be the first snapshot received.
void TestMediaWorker::failed_tick_emits_nothing_and_waits_a_pause() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->script(
        {Listing::ok({session("vlc", Status::ok(PlaybackStatus::playing), Props::failed())}),
         Listing::ok({playing("vlc", "Second", "Tick")})});
    MediaWorker worker(service);
    Receiver receiver(worker);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.received.empty(), 5000);
    worker.stop();

    QCOMPARE(receiver.received.front(), snapshot("Second", "Tick", PlaybackState::playing));
    std::vector<std::chrono::steady_clock::time_point> listings;
    for (const auto& call : service->calls())
        if (call.text == "sessions")
            listings.push_back(call.at);
    QVERIFY(listings.size() >= 2);
    // Measured from one listing to the next, using the times in the call log. A worker that
    // repeated a failed tick without pausing would show a gap near zero.
    const auto gap = listings[1] - listings[0];
    QVERIFY2(gap >= MediaWorker::TICK_PAUSE, "the failed tick was not followed by a pause");
    QVERIFY2(gap < 5s, "the next tick never came");
}

void TestMediaWorker::failed_manager_request_is_tried_again_calmly() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc", "Song", "Band")});
    // The first two requests fail and the third succeeds, which gives the log request, request,
    // request, sessions that the index checks below rely on.
    service->fail_manager_requests(2);
    MediaWorker worker(service);
    Receiver receiver(worker);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.received.empty(), 10000);
    worker.stop();

    QCOMPARE(receiver.received.front(), snapshot("Song", "Band", PlaybackState::playing));
    std::vector<std::chrono::steady_clock::time_point> requests;
    for (const auto& call : service->calls())
        if (call.text == "request_manager")
            requests.push_back(call.at);
    // Two failed, the third served every tick since.
    QCOMPARE(requests.size(), std::size_t(3));
    // Starts at 1 because each request is compared with the one before it: three requests give two
    // gaps, and both must last at least REQUEST_RETRY.
    for (std::size_t i = 1; i < requests.size(); ++i)
        QVERIFY2(requests[i] - requests[i - 1] >= MediaWorker::REQUEST_RETRY,
                 "a failed request was tried again too soon");
    QCOMPARE(service->log()[1], std::string("request_manager"));
    QCOMPARE(service->log()[3], std::string("sessions"));
}

// With the service unavailable the thread must end by itself, without stop() and without a single
// manager request; contrast a failed request, which is tried again.
void TestMediaWorker::unavailable_service_ends_the_thread_at_once() {
    auto service = std::make_shared<ScriptedMediaService>(false);
    service->set_sessions({playing("vlc")});
    MediaWorker worker(service);
    Receiver receiver(worker);
    worker.start();
    QVERIFY(worker.wait(5000));
    // Delivers signals that may still be queued from the ended thread. Without this, received
    // would be empty even if the worker had emitted something.
    QCoreApplication::processEvents();
    QVERIFY(receiver.received.empty());
    QVERIFY(service->log().empty());
}

void TestMediaWorker::stop_interrupts_the_pause() {
    auto service = std::make_shared<ScriptedMediaService>();
    // A long pause between ticks would show up as a late stop.
    MediaWorker worker(service);
    worker.start();
    // Once the first listing is logged, the worker has little left to do in this tick and soon
    // reaches its pause, so the stop below is timed against the pause.
    QTRY_VERIFY_WITH_TIMEOUT(service->count("sessions") >= 1, 5000);
    QElapsedTimer timer;
    timer.start();
    worker.stop();
    QVERIFY(worker.isFinished());
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    // The log size is taken after stop() and compared again 400 ms later: a thread that was still
    // polling would have added calls by then.
    const auto after = service->log().size();
    QTest::qWait(400);
    QCOMPARE(service->log().size(), after);
}

// stop() cannot cut a call short, so it must block until the 400 ms call returns and the thread
// has really finished.
void TestMediaWorker::stop_waits_for_a_hanging_call() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc")});
    service->hang("media_properties vlc", 400ms);
    auto worker = std::make_unique<MediaWorker>(service);
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(service->count("media_properties vlc") >= 1, 5000);
    worker->stop();
    QVERIFY(worker->isFinished());
    worker.reset(); // must not abort: the thread is over
    // The stop request has to be noticed after the hanging call, before another tick begins; a
    // second listing would mean it was seen too late.
    QCOMPARE(service->count("sessions"), 1);
}

// Each row makes a different call hang. In the rows with a stuck call ended is false, because
// shut_down() gives up waiting before that call returns.
void TestMediaWorker::quit_is_bounded_data() {
    QTest::addColumn<QString>("stuck"); // the call that does not return in time; empty: none
    QTest::addColumn<QString>("word");  // a command given just before Quit; empty: none
    QTest::addColumn<bool>("ended");    // whether all of the media side could be stopped
    QTest::newRow("nothing in progress") << ""
                                         << "" << true;
    QTest::newRow("a command in progress") << "send pause vlc"
                                           << "pause" << false;
    QTest::newRow("the poller's manager request") << "request_manager"
                                                  << "" << false;
    QTest::newRow("a tick in progress") << "media_properties vlc"
                                        << "" << false;
}

// The hang of 3000 ms is far above the limit of 1000 ms, so a shut_down() that waited for the
// stuck call would clearly fail the time check.
void TestMediaWorker::quit_is_bounded() {
    QFETCH(QString, stuck);
    QFETCH(QString, word);
    QFETCH(bool, ended);
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc")});
    if (!stuck.isEmpty())
        service->hang(stuck.toStdString(), 3000ms);
    MediaWorker worker(service);
    worker.start();
    if (!word.isEmpty())
        worker.send_command(word);
    // Quit must come while the chosen call is in progress, so the test waits until that call shows
    // up in the log. With nothing stuck, the first listing serves as the sign that polling is
    // under way.
    const auto awaited = stuck.isEmpty() ? std::string("sessions") : stuck.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(service->count(awaited) >= 1, 5000);

    QElapsedTimer quit;
    quit.start();
    worker.shut_down();
    QVERIFY2(quit.elapsed() < 1000, qPrintable(QString::number(quit.elapsed())));
    QCOMPARE(worker.ended(), ended);
}

// The sent column is the last line of the call log, so it also tells where a command stopped when
// nothing was sent. With a paused, b and c playing, an unknown word ends at "playback_status b":
// the scan stops at the first playing session and does not ask c.
void TestMediaWorker::command_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("sent"); // the last call logged

    const auto two = Listing::ok({paused("a"), playing("b"), playing("c")});
    QTest::newRow("play") << two << "play"
                          << "send play b";
    QTest::newRow("pause") << two << "pause"
                           << "send pause b";
    QTest::newRow("next") << two << "next"
                          << "send next b";
    // The word given to the worker and the command sent differ here: prev becomes previous.
    QTest::newRow("prev") << two << "prev"
                          << "send previous b";
    QTest::newRow("none playing: last") << Listing::ok({paused("a"), paused("b")}) << "next"
                                        << "send next b";
    // Unknown words still select, then send nothing.
    QTest::newRow("unknown word") << two << "stop"
                                  << "playback_status b";
    QTest::newRow("case matters") << two << "Play"
                                  << "playback_status b";
    QTest::newRow("empty word") << two << ""
                                << "playback_status b";
    QTest::newRow("no session") << Listing::ok({}) << "play"
                                << "sessions";
    // Ignored sessions are asked for their app id and nothing more. The log therefore ends with
    // the id of the second one, without a playback_status call.
    QTest::newRow("all ignored") << Listing::ok({playing("mpv"), paused("lively")}) << "play"
                                 << "app_id lively";
    QTest::newRow("listing fails") << Listing::failed() << "play"
                                   << "sessions";
}

// The worker is not started: commands run without the polling thread, which also keeps its calls
// out of the log.
void TestMediaWorker::command() {
    QFETCH(Listing, listing);
    QFETCH(QString, word);
    QFETCH(QString, sent);
    auto service = std::make_shared<ScriptedMediaService>();
    service->script({listing});
    MediaWorker worker(service);

    worker.send_command(word);
    // Commands run in the background, so the log is complete only after this wait.
    QVERIFY(worker.wait_for_commands(5000ms));

    const auto log = service->log();
    QCOMPARE(log.front(), std::string("request_manager"));
    QCOMPARE(QString::fromStdString(log.back()), sent);
    QCOMPARE(service->count("sessions"), 1);
}

// Compares the manager numbers in the call log to show that the poller and the two commands each
// work on a manager of their own.
void TestMediaWorker::command_uses_a_fresh_manager_each_time() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc")});
    MediaWorker worker(service);
    worker.start(); // the poller's manager is never lent to a command
    QTRY_VERIFY_WITH_TIMEOUT(service->count("sessions") >= 1, 5000);

    worker.send_command(QStringLiteral("pause"));
    worker.send_command(QStringLiteral("play"));
    QVERIFY(worker.wait_for_commands(5000ms));
    worker.stop();

    std::vector<int> poller_managers;
    std::vector<int> command_managers;
    for (const auto& call : service->calls()) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (call.text.rfind("send ", 0) == 0)
            command_managers.push_back(call.manager);
        else if (call.text == "media_properties vlc")
            poller_managers.push_back(call.manager);
    }
    QCOMPARE(command_managers.size(), std::size_t(2));
    // One request by the poller and one for each of the two commands.
    QCOMPARE(service->count("request_manager"), 3);
    QVERIFY(command_managers[0] != command_managers[1]);
    for (int m : poller_managers) {
        QVERIFY(m != command_managers[0]);
        QVERIFY(m != command_managers[1]);
    }
}

void TestMediaWorker::command_does_nothing_without_a_service() {
    auto service = std::make_shared<ScriptedMediaService>(false);
    service->set_sessions({playing("vlc")});
    MediaWorker worker(service);
    worker.send_command(QStringLiteral("play"));
    // Checked without a wait: with the service unavailable the command is given up before a
    // manager is requested.
    QVERIFY(service->log().empty());

    auto failing = std::make_shared<ScriptedMediaService>();
    failing->set_sessions({playing("vlc")});
    failing->fail_manager_requests();
    MediaWorker second(failing);
    second.send_command(QStringLiteral("play"));
    QVERIFY(second.wait_for_commands(5000ms));
    // Exactly one request: unlike the poller, a command does not try again when it gets no
    // manager, and it ends there.
    QCOMPARE(failing->log(), std::vector<std::string>{"request_manager"});
}

// Covers both sides of the command queue: giving a command returns at once and keeps the order,
// while shut_down() abandons what is stuck or still queued.
void TestMediaWorker::commands_never_wait_for_the_player() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("vlc")});
    service->hang("send pause vlc", 2000ms);
    MediaWorker worker(service);

    QElapsedTimer clicks;
    clicks.start();
    worker.send_command(QStringLiteral("pause"));
    worker.send_command(QStringLiteral("next"));
    QVERIFY2(clicks.elapsed() < 100, "a click waited for its command");

    // One after another, in the order clicked.
    QVERIFY(worker.wait_for_commands(5000ms));
    std::vector<std::string> sent;
    for (const auto& line : service->log())
        if (line.rfind("send ", 0) == 0)
            sent.push_back(line);
    QCOMPARE(sent, (std::vector<std::string>{"send pause vlc", "send next vlc"}));

    // Quit does not wait out a command stuck in a player, and drops the ones behind it.
    worker.send_command(QStringLiteral("pause"));
    worker.send_command(QStringLiteral("play"));
    // The count is 2 because the first half already sent one pause. Reaching it means that the
    // second pause has begun to hang and play is waiting behind it.
    QTRY_VERIFY_WITH_TIMEOUT(service->count("send pause vlc") == 2, 5000);
    QElapsedTimer quit;
    quit.start();
    worker.shut_down();
    QVERIFY2(quit.elapsed() < 1000, "Quit waited for a stuck command");
    QCOMPARE(service->count("send play vlc"), 0);
}

void TestMediaWorker::pinned_player_leaves_and_returns() {
    auto service = std::make_shared<ScriptedMediaService>();
    // Chosen so that the pin makes a difference: by the automatic rule the playing a would be
    // shown, so seeing the paused b proves that the pin is followed.
    const auto both = std::vector<ScriptedSession>{
        playing("a", "A song", "A band"),
        session("b", Status::ok(PlaybackStatus::paused), Props::ok({"B song", "B band"}))};
    service->set_sessions(both);
    MediaWorker worker(service);
    worker.set_pinned("b");
    Receiver receiver(worker);
    worker.start();
    // back() needs a non-empty vector. The first use below tests for that before it calls last(),
    // and received never shrinks afterwards.
    const auto last = [&] {
        return receiver.received.back();
    };

    const NowPlaying pinned_shown = snapshot("B song", "B band", PlaybackState::paused);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.received.empty() && last() == pinned_shown, 5000);
    QCOMPARE(worker.players(), (PlayerChoices{{"a", "a"}, {"b", "b"}}));

    service->set_sessions({playing("a", "A song", "A band")});
    QTRY_COMPARE_WITH_TIMEOUT(last(), snapshot("A song", "A band", PlaybackState::playing), 5000);
    QCOMPARE(worker.players(), (PlayerChoices{{"a", "a"}}));
    // The pin outlives the player: a is shown in the meantime, but b stays pinned, so its return
    // below takes effect without a new set_pinned().
    QCOMPARE(worker.pinned(), std::optional<std::string>("b"));

    service->set_sessions(both);
    QTRY_COMPARE_WITH_TIMEOUT(last(), pinned_shown, 5000);

    // No pin means the automatic rule again, which picks a because it is the one playing, although
    // b is still present.
    worker.set_pinned(std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(last(), snapshot("A song", "A band", PlaybackState::playing), 5000);
}

void TestMediaWorker::commands_follow_the_pin_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("pinned"); // empty: automatic
    QTest::addColumn<QString>("sent");

    const auto two = Listing::ok({playing("a"), paused("b")});
    QTest::newRow("paused pinned player") << two << "b"
                                          << "send play b";
    QTest::newRow("automatic") << two << ""
                               << "send play a";
    // The pin names a player that is not listed, so the automatic rule decides: c is paused and
    // passed over, a is playing and gets the command.
    QTest::newRow("pinned player gone") << Listing::ok({paused("c"), playing("a")}) << "b"
                                        << "send play a";
    // Being listed is not enough: when the playback state of the pinned player cannot be read, the
    // command goes to the playing one instead.
    QTest::newRow("pinned player not answering")
        << Listing::ok({session("b", Status::failed()), playing("a")}) << "b"
        << "send play a";
}

void TestMediaWorker::commands_follow_the_pin() {
    QFETCH(Listing, listing);
    QFETCH(QString, pinned);
    QFETCH(QString, sent);
    auto service = std::make_shared<ScriptedMediaService>();
    service->script({listing});
    MediaWorker worker(service);
    // The pin has to be set before the command is given, since a command follows the pin in force
    // at that moment.
    if (!pinned.isEmpty())
        worker.set_pinned(pinned.toStdString());

    worker.send_command(QStringLiteral("play"));
    QVERIFY(worker.wait_for_commands(5000ms));
    QCOMPARE(QString::fromStdString(service->log().back()), sent);
}

// Both the poller and a command get stuck in the pinned player for 3000 ms, yet the calls made
// from this thread must together take less than 100 ms. That fails if any of them waits for a lock
// held during a player call.
void TestMediaWorker::pinned_player_that_never_answers_freezes_nothing() {
    auto service = std::make_shared<ScriptedMediaService>();
    service->set_sessions({playing("a"), paused("b")});
    service->hang("media_properties b", 3000ms);
    service->hang("send play b", 3000ms);
    MediaWorker worker(service);
    worker.set_pinned("b");
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(service->count("media_properties b") == 1, 5000);

    // The poller is stuck in the player; what the GUI thread asks of it still answers at once.
    QElapsedTimer gui;
    gui.start();
    worker.send_command(QStringLiteral("play"));
    (void)worker.players();
    // The pin is removed while play may still be waiting or stuck. That command must go to b all
    // the same, so its target's pin is fixed when it is given, not when it runs.
    worker.set_pinned(std::nullopt);
    worker.send_command(QStringLiteral("next"));
    QVERIFY2(gui.elapsed() < 100, "the GUI thread waited for the pinned player");

    // The command given while pinned goes to the pinned player, the next one to the rule's.
    QVERIFY(worker.wait_for_commands(10000ms));
    QCOMPARE(service->count("send play b"), 1);
    // Given after the pin was removed, next goes to a, the playing session, once the hanging play
    // has returned; the 10 second wait leaves room for that.
    QCOMPARE(service->count("send next a"), 1);
}

// Creates a QCoreApplication, which provides the event loop for queued signals without needing a
// display. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMediaWorker)
#include "media_worker_test.moc"
