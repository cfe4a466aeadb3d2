/*
 * Checks which session select_session() picks from a scripted listing, and which players it offers
 * as choices. The data tables pair a listing and a pin with the expected result; the test
 * functions hand the listing to a ScriptedMediaService, ask it for a manager and run the selection
 * on that. The picked session is recognised through the service's log, where it goes by its log
 * name, so two sessions with the same id can still be told apart. A further test checks the order
 * and number of the reads themselves.
 */
#include "scripted_media_service.h"
#include "session_selection.h"

#include <QTest>

using namespace nowstrip;
using namespace nowstrip::testing;

// QTest stores column values by metatype, so Listing needs this before addColumn() and QFETCH can
// use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(nowstrip::testing::Listing)

namespace {

// Keeps the log name apart from the id, for ids that are empty, unreadable or shared by two
// sessions. The media properties stay absent, as session() has them by default.
ScriptedSession with_id(const std::string& name, Reply<std::string> id,
                        Reply<PlaybackStatus> playback) {
    auto s = session(name, playback);
    s.app_id = {std::move(id)};
    return s;
}

const auto FAILED_ID = Reply<std::string>::failed();
const auto ABSENT = Reply<PlaybackStatus>::absent();
const auto FAILED = Reply<PlaybackStatus>::failed();
const auto STOPPED = Reply<PlaybackStatus>::ok(PlaybackStatus::stopped);
const auto PAUSED = Reply<PlaybackStatus>::ok(PlaybackStatus::paused);
const auto PLAYING = Reply<PlaybackStatus>::ok(PlaybackStatus::playing);
const auto EMPTY_ID = Reply<std::string>::ok("");
// Stands for "no pin" and "nothing selected" in the tables. An empty text would not do, since an
// empty id is a case of its own here.
const QString NONE = QStringLiteral("(none)");

} // namespace

class TestSessionSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selects_data();
    void selects();
    void reads_stop_at_first_playing();
    void choices_data();
    void choices();
};

void TestSessionSelection::selects_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("pinned");   // an application id, or NONE for the automatic rule
    QTest::addColumn<QString>("selected"); // the session's log name, or NONE

    // The automatic rule.
    QTest::newRow("no sessions") << Listing::ok({}) << NONE << NONE;
    QTest::newRow("only ignored ids, any case")
        << Listing::ok({playing("MPV"), playing("Wallpaper64"), playing("LivelyWpf"),
                        paused("org.mpv.player")})
        << NONE << NONE;
    QTest::newRow("ignored name inside a longer id")
        << Listing::ok({playing("smpvx.instance4"), paused("vlc")}) << NONE << "vlc";
    QTest::newRow("empty id remains")
        << Listing::ok({with_id("blank", EMPTY_ID, PAUSED)}) << NONE << "blank";
    QTest::newRow("empty id playing beside an ignored one")
        << Listing::ok({paused("first"), with_id("blank", EMPTY_ID, PLAYING), playing("mpv")})
        << NONE << "blank";
    QTest::newRow("paused, playing, playing: first playing")
        << Listing::ok({paused("a"), playing("b"), playing("c")}) << NONE << "b";
    // Three sessions get past the ignored names: one stopped, one paused, one without playback
    // info. None plays, so the last of the three, c, is expected, and not the mpv after it.
    QTest::newRow("none playing: last remaining")
        << Listing::ok({session("a", STOPPED), paused("b"), session("c", ABSENT), paused("mpv")})
        << NONE << "c";
    QTest::newRow("playing ignored beside a paused one")
        << Listing::ok({playing("lively"), paused("vlc")}) << NONE << "vlc";
    QTest::newRow("id read fails: dropped")
        << Listing::ok({with_id("broken", FAILED_ID, PLAYING), paused("b")}) << NONE << "b";
    QTest::newRow("id read fails on the last: not the fallback")
        << Listing::ok({paused("a"), with_id("broken", FAILED_ID, STOPPED)}) << NONE << "a";
    // A failed playback read, unlike a failed id read, keeps the session in the running: b counts
    // as not playing and still wins as the last one.
    QTest::newRow("playback info fails: not playing, still the fallback")
        << Listing::ok({paused("a"), session("b", FAILED)}) << NONE << "b";
    QTest::newRow("playback info fails before a playing one")
        << Listing::ok({session("a", FAILED), playing("b"), paused("c")}) << NONE << "b";
    QTest::newRow("playback info absent is not playing")
        << Listing::ok({session("a", ABSENT), paused("b")}) << NONE << "b";
    QTest::newRow("listing fails") << Listing::failed() << NONE << NONE;
    QTest::newRow("listing absent") << Listing::absent() << NONE << NONE;

    // A pinned player.
    QTest::newRow("paused pinned player wins over a playing one")
        << Listing::ok({playing("a"), paused("b")}) << "b"
        << "b";
    QTest::newRow("pinned player gone: automatic rule")
        << Listing::ok({paused("a"), playing("c"), paused("d")}) << "b"
        << "c";
    QTest::newRow("pinned player gone, none playing: last remaining")
        << Listing::ok({paused("a"), paused("c")}) << "b"
        << "c";
    QTest::newRow("no pin: automatic rule")
        << Listing::ok({playing("a"), paused("b")}) << NONE << "a";
    QTest::newRow("pinned without playback info still wins")
        << Listing::ok({playing("a"), session("b", ABSENT)}) << "b"
        << "b";
    // A pinned session whose playback read fails gives up its claim, while one whose playback info
    // is merely absent, as in the row above, keeps it.
    QTest::newRow("pinned player not answering: automatic rule")
        << Listing::ok({session("b", FAILED), playing("a"), paused("c")}) << "b"
        << "a";
    QTest::newRow("pinned player not answering, none playing: last remaining")
        << Listing::ok({paused("a"), session("b", FAILED), paused("c")}) << "b"
        << "c";
    QTest::newRow("an ignored id never wins, pinned or not")
        << Listing::ok({paused("vlc"), playing("mpv")}) << "mpv"
        << "vlc";
    // In the rows that follow, a trailing ".instance" with digits does not count when pin and id
    // are compared: "chromium.instance1" and "chromium.instance2" both stand for "chromium".
    QTest::newRow("a restart with a new instance suffix")
        << Listing::ok({playing("a"), paused("chromium.instance2")}) << "chromium.instance1"
        << "chromium.instance2";
    QTest::newRow("the short name and an instance of it")
        << Listing::ok({playing("a"), paused("vlc.instance2")}) << "vlc"
        << "vlc.instance2";
    QTest::newRow("an instance pinned, the short name back")
        << Listing::ok({playing("a"), paused("vlc")}) << "vlc.instance7"
        << "vlc";
    // An exact match beats an earlier session that matches only without its suffix: instance3
    // comes first in the list, yet instance7 is chosen.
    QTest::newRow("the pinned instance itself before another")
        << Listing::ok({paused("vlc.instance3"), playing("a"), paused("vlc.instance7")})
        << "vlc.instance7"
        << "vlc.instance7";
    QTest::newRow("another instance while the pinned one does not answer")
        << Listing::ok({session("vlc.instance7", FAILED), paused("vlc.instance3"), playing("a")})
        << "vlc.instance7"
        << "vlc.instance3";
    QTest::newRow("the id must otherwise match whole")
        << Listing::ok({paused("vlcx"), paused("vlc.beta"), paused("x.vlc"), playing("a")}) << "vlc"
        << "a";
    // Six endings that must not pass for a suffix: no digits, a letter after them, a sign, a
    // capital, one suffix on top of another, and no dot. With the pin "vlc" each leaves the pinned
    // player missing, so the playing a wins.
    for (const char* id : {"vlc.instance", "vlc.instance12a", "vlc.instance-3", "vlc.Instance3",
                           "vlc.instance3.instance4", "vlcinstance3"})
        QTest::addRow("not an instance suffix: %s", id)
            << Listing::ok({paused(id), playing("a")}) << "vlc"
            << "a";
    QTest::newRow("letter case matters") << Listing::ok({paused("VLC"), playing("a")}) << "vlc"
                                         << "a";
    QTest::newRow("first of two sessions with the pinned id")
        << Listing::ok({with_id("first", Reply<std::string>::ok("chromium"), PAUSED), playing("a"),
                        with_id("second", Reply<std::string>::ok("chromium"), PLAYING)})
        << "chromium"
        << "first";
    QTest::newRow("pinned, listing fails") << Listing::failed() << "b" << NONE;
}

void TestSessionSelection::selects() {
    QFETCH(Listing, listing);
    QFETCH(QString, pinned);
    QFETCH(QString, selected);
    ScriptedMediaService service;
    service.script({listing});
    auto manager = service.request_manager();

    const auto pin = pinned == NONE ? std::nullopt : std::optional(pinned.toStdString());
    auto chosen = select_session(*manager, pin);

    if (selected == NONE) {
        QVERIFY(!chosen);
        return;
    }
    QVERIFY(chosen);
    // The chosen session does not tell its log name, so a command is sent through it and the
    // service's last log entry shows which object came back: "send play b" means b.
    chosen->send(Command::play);
    QCOMPARE(QString::fromStdString(service.log().back()), "send play " + selected);
}

void TestSessionSelection::reads_stop_at_first_playing() {
    ScriptedMediaService service;
    service.set_sessions({paused("a"), playing("b"), playing("c")});
    auto manager = service.request_manager();
    select_session(*manager);
    // The three ids are read before the first playback status, and the status reads end at b, the
    // first that plays: c is not asked for its status. The whole log is compared, so an extra or
    // repeated read fails the test as well.
    const std::vector<std::string> expected = {"request_manager",  "sessions", "app_id a",
                                               "app_id b",         "app_id c", "playback_status a",
                                               "playback_status b"};
    QCOMPARE(service.log(), expected);
}

void TestSessionSelection::choices_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<QStringList>("expected"); // "id=name", in list order

    auto named = [](const std::string& id, const std::string& name) {
        auto s = paused(id);
        s.display_name = name;
        return s;
    };
    QTest::newRow("none") << Listing::ok({}) << QString("a") << QStringList{};
    QTest::newRow("list order, named by display name else id")
        << Listing::ok({named("vlc", "VLC media player"), playing("rhythmbox"), named("b", "B")})
        << QString("a") << QStringList{"vlc=VLC media player", "rhythmbox=rhythmbox", "b=B"};
    // Of five sessions just vlc is left: mpv and lively2 hold ignored names, "broken" has no
    // readable id and "blank" has an empty one. An empty id can still be selected, as
    // selects_data() shows, but it is not offered as a choice.
    QTest::newRow("ignored, unreadable and empty ids left out")
        << Listing::ok({playing("mpv"), with_id("broken", FAILED_ID, PLAYING), paused("lively2"),
                        with_id("blank", EMPTY_ID, PAUSED), paused("vlc")})
        << QString("a") << QStringList{"vlc=vlc"};
    QTest::newRow("one entry per id, the first")
        << Listing::ok({named("chromium", "Chromium"), named("chromium", "Other tab")})
        << QString("a") << QStringList{"chromium=Chromium"};
    QTest::newRow("listed whether or not one plays and what is pinned")
        << Listing::ok({paused("a"), playing("b"), playing("c")}) << QString("a")
        << QStringList{"a=a", "b=b", "c=c"};
    QTest::newRow("listing fails") << Listing::failed() << QString("a") << QStringList{};
    // The running chromium.instance42 answers to the pin chromium.instance7, so its entry carries
    // the pinned id and still matches what is pinned; vlc, which is not pinned, keeps its own.
    QTest::newRow("the pinned player under a new instance suffix, listed as the pin")
        << Listing::ok({named("vlc.instance9", "VLC"), named("chromium.instance42", "Chromium")})
        << QString("chromium.instance7")
        << QStringList{"vlc.instance9=VLC", "chromium.instance7=Chromium"};
    // Here the pinned instance is itself in the list, so instance42 keeps its id; under the pin's
    // id it would clash with the real entry.
    QTest::newRow("the pinned instance itself: others keep their ids")
        << Listing::ok({named("chromium.instance42", "Chromium"), named("chromium.instance7", "C")})
        << QString("chromium.instance7")
        << QStringList{"chromium.instance42=Chromium", "chromium.instance7=C"};
}

void TestSessionSelection::choices() {
    QFETCH(Listing, listing);
    QFETCH(QString, pinned);
    QFETCH(QStringList, expected);
    ScriptedMediaService service;
    service.script({listing});
    auto manager = service.request_manager();

    PlayerChoices choices;
    select_session(*manager, pinned.toStdString(), &choices);

    QStringList got;
    for (const auto& choice : choices)
        got << QString::fromStdString(choice.app_id + "=" + choice.name);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSessionSelection)
#include "session_selection_test.moc"
