#include "scripted_media_service.h"
#include "session_selection.h"

#include <QTest>

using namespace nowstrip;
using namespace nowstrip::testing;

Q_DECLARE_METATYPE(nowstrip::testing::Listing)

namespace {

ScriptedSession with_id(const std::string& name, Reply<std::string> id, Reply<int> playback) {
    auto s = session(name, playback);
    s.app_id = {std::move(id)};
    return s;
}

const auto FAILED_ID = Reply<std::string>::failed();
const auto ABSENT = Reply<int>::absent();
const auto FAILED = Reply<int>::failed();
const auto STOPPED = Reply<int>::ok(STATUS_STOPPED);
const auto PAUSED = Reply<int>::ok(STATUS_PAUSED);
const auto PLAYING = Reply<int>::ok(STATUS_PLAYING);
const auto EMPTY_ID = Reply<std::string>::ok("");
const QString NONE = QStringLiteral("(none)");

} // namespace

class TestSessionSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selects_data();
    void selects();
    void reads_stop_at_first_playing();
};

void TestSessionSelection::selects_data() {
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("selected"); // the session's log name

    QTest::newRow("no sessions") << Listing::ok({}) << NONE;
    QTest::newRow("only ignored ids, any case")
        << Listing::ok({playing("MPV"), playing("Wallpaper64"), playing("LivelyWpf"),
                        paused("org.mpv.player")})
        << NONE;
    QTest::newRow("ignored name inside a longer id")
        << Listing::ok({playing("smpvx.instance4"), paused("vlc")}) << "vlc";
    QTest::newRow("empty id remains")
        << Listing::ok({with_id("blank", EMPTY_ID, PAUSED)}) << "blank";
    QTest::newRow("empty id playing beside an ignored one")
        << Listing::ok({paused("first"), with_id("blank", EMPTY_ID, PLAYING), playing("mpv")})
        << "blank";
    QTest::newRow("paused, playing, playing: first playing")
        << Listing::ok({paused("a"), playing("b"), playing("c")}) << "b";
    QTest::newRow("none playing: last remaining")
        << Listing::ok({session("a", STOPPED), paused("b"), session("c", ABSENT), paused("mpv")})
        << "c";
    QTest::newRow("playing ignored beside a paused one")
        << Listing::ok({playing("lively"), paused("vlc")}) << "vlc";
    QTest::newRow("id read fails: dropped")
        << Listing::ok({with_id("broken", FAILED_ID, PLAYING), paused("b")}) << "b";
    QTest::newRow("id read fails on the last: not the fallback")
        << Listing::ok({paused("a"), with_id("broken", FAILED_ID, STOPPED)}) << "a";
    QTest::newRow("playback info fails: not playing, still the fallback")
        << Listing::ok({paused("a"), session("b", FAILED)}) << "b";
    QTest::newRow("playback info fails before a playing one")
        << Listing::ok({session("a", FAILED), playing("b"), paused("c")}) << "b";
    QTest::newRow("playback info absent is not playing")
        << Listing::ok({session("a", ABSENT), paused("b")}) << "b";
    QTest::newRow("listing fails") << Listing::failed() << NONE;
    QTest::newRow("listing absent") << Listing::absent() << NONE;
}

void TestSessionSelection::selects() {
    QFETCH(Listing, listing);
    QFETCH(QString, selected);
    ScriptedMediaService service;
    service.script({listing});
    auto manager = service.request_manager();

    auto chosen = select_session(*manager);

    if (selected == NONE) {
        QVERIFY(!chosen);
        return;
    }
    QVERIFY(chosen);
    chosen->send(Command::play);
    QCOMPARE(QString::fromStdString(service.log().back()), "send play " + selected);
}

void TestSessionSelection::reads_stop_at_first_playing() {
    ScriptedMediaService service;
    service.set_sessions({paused("a"), playing("b"), playing("c")});
    auto manager = service.request_manager();
    select_session(*manager);
    const std::vector<std::string> expected = {"request_manager",  "sessions", "app_id a",
                                               "app_id b",         "app_id c", "playback_status a",
                                               "playback_status b"};
    QCOMPARE(service.log(), expected);
}

QTEST_GUILESS_MAIN(TestSessionSelection)
#include "session_selection_test.moc"
