// Where the single-instance lock and socket go, and whether the session bus answers: the folder
// only the user can enter, and the check against a real bus daemon that works, is stopped or is
// not there.
#include "instance_folder.h"
#include "private_bus.h"
#include "required_tools.h"
#include "session_bus_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using nowstrip::SessionBusCheck;
using namespace nowstrip::testing;

// QtTest runs every data row on one object of this class, so what a row leaves in the environment
// or in the bus carries over to the next. cleanup() clears the first, and the last line of
// bus_check() ends the second.
class InstancePlaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void folder_data();
    void folder();
    void bus_socket_data();
    void bus_socket();
    void bus_check_data();
    void bus_check();

private:
    PrivateBus bus;
};

// Runs after each row, failed ones too. folder() points both variables into temporary folders that
// are gone once it returns, and its "none" rows set no runtime folder themselves, so they count on
// the variable being unset here.
void InstancePlaceTest::cleanup() {
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
}

// The first four rows vary the runtime folder with nothing at the fallback place. The rest have no
// runtime folder, so the outcome hangs on what already lies at the fallback place.
void InstancePlaceTest::folder_data() {
    QTest::addColumn<QString>("runtime"); // what $XDG_RUNTIME_DIR is: none, private, open, link
    QTest::addColumn<QString>("own");     // what is at TMPDIR/nowstrip-<uid> beforehand
    QTest::addColumn<QString>("used");    // runtime, own, none
    QTest::newRow("private runtime folder") << "private"
                                            << "nothing"
                                            << "runtime";
    QTest::newRow("runtime folder others can enter") << "open"
                                                     << "nothing"
                                                     << "own";
    QTest::newRow("runtime folder is a link") << "link"
                                              << "nothing"
                                              << "own";
    QTest::newRow("no runtime folder") << "none"
                                       << "nothing"
                                       << "own";
    QTest::newRow("own folder made before, private") << "none"
                                                     << "private"
                                                     << "own";
    QTest::newRow("own folder others can enter") << "none"
                                                 << "open"
                                                 << "none";
    QTest::newRow("own folder is a link") << "none"
                                          << "link"
                                          << "none";
    QTest::newRow("own folder is a file") << "none"
                                          << "file"
                                          << "none";
    // Giving a folder to another user takes root's rights; for anyone else the chown in folder()
    // would fail, so the row is left out.
    if (::getuid() == 0)
        QTest::newRow("own folder of another user") << "none"
                                                    << "foreign"
                                                    << "none";
}

void InstancePlaceTest::folder() {
    QFETCH(QString, runtime);
    QFETCH(QString, own);
    QFETCH(QString, used);
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    const QString runtime_dir = temp.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(runtime_dir));
    // mkdir's mode depends on the umask, so the mode is set outright. 0755 already counts as open,
    // although others can't write there. The "link" row gets 0700, so only the link itself can be
    // the reason for refusing it.
    QVERIFY(::chmod(QFile::encodeName(runtime_dir).constData(), runtime == "open" ? 0755 : 0700) ==
            0);
    if (runtime == QLatin1String("link")) {
        const QString link = temp.filePath(QStringLiteral("run-link"));
        QVERIFY(QFile::link(runtime_dir, link));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
    } else if (runtime != QLatin1String("none")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_dir));
    }
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // The name is built with the program's own user_key(), so whatever the row puts there lies
    // exactly where instance_folder() will look.
    const QString own_path = tmp + QStringLiteral("/nowstrip-") + nowstrip::user_key();
    const QByteArray own_native = QFile::encodeName(own_path);
    if (own == QLatin1String("private") || own == QLatin1String("open") ||
        own == QLatin1String("foreign")) {
        QVERIFY(::mkdir(own_native.constData(), 0700) == 0);
        // The umask would strip bits from a mode given to mkdir, so 0777 needs its own chmod.
        if (own == QLatin1String("open"))
            QVERIFY(::chmod(own_native.constData(), 0777) == 0);
        // The mode stays 0700 here, so the owner is the only thing wrong with this folder.
        if (own == QLatin1String("foreign"))
            QVERIFY(::chown(own_native.constData(), 65534, 65534) == 0);
    } else if (own == QLatin1String("link")) {
        // The target is a real folder that this user owns, so code that followed the link would
        // find nothing amiss. The check at the end looks into that target for anything made by
        // mistake.
        QVERIFY(QFile::link(elsewhere.path(), own_path));
    } else if (own == QLatin1String("file")) {
        QFile file(own_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Both variables and whatever lies at the fallback place must be ready before this call. In
    // rows with "nothing" there, the call has to make the folder itself.
    const nowstrip::InstanceFolder folder = nowstrip::instance_folder();
    if (used == QLatin1String("runtime")) {
        QCOMPARE(folder.path, runtime_dir);
    } else if (used == QLatin1String("own")) {
        QCOMPARE(folder.path, own_path);
        struct stat info {};
        // lstat looks at the entry itself; stat would follow a link and report a folder.
        QVERIFY(::lstat(own_native.constData(), &info) == 0);
        QVERIFY(S_ISDIR(info.st_mode));
        // The mask drops the file type bits, leaving the permissions. The u suffix matches the
        // unsigned left side, since QCOMPARE wants both sides of one type.
        QCOMPARE(info.st_mode & 0777, 0700u);
    } else {
        // A refusal gives an empty path together with a text saying why.
        QVERIFY(folder.path.isEmpty());
        QVERIFY(!folder.problem.isEmpty());
    }
    // Nothing was made where the link pointed.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

void InstancePlaceTest::bus_socket_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("runtime_bus"); // a "bus" in the runtime folder
    QTest::addColumn<QString>("name");     // empty: none to check
    QTest::addColumn<bool>("abstract");
    QTest::newRow("path") << QByteArray("unix:path=/run/user/1000/bus") << false
                          << "/run/user/1000/bus" << false;
    // The comma ends the socket's name, so the guid after it must not become part of it.
    QTest::newRow("abstract, with a guid")
        << QByteArray("unix:abstract=/tmp/dbus-Ab12,guid=0123456789abcdef") << false
        << "/tmp/dbus-Ab12" << true;
    // %20 is a space and %2c a comma. A bare comma would end the value, so decoding has to come
    // after splitting.
    QTest::newRow("escaped") << QByteArray("unix:path=/tmp/a%20b%2cc") << false << "/tmp/a b,c"
                             << false;
    // Semicolons separate the addresses; the tcp one is passed over and the search goes on to the
    // unix one.
    QTest::newRow("the first local one")
        << QByteArray("tcp:host=h,port=1;unix:path=/tmp/b") << false << "/tmp/b" << false;
    QTest::newRow("tcp only") << QByteArray("tcp:host=localhost,port=4000") << false << "" << false;
    QTest::newRow("no address, a bus in the runtime folder")
        << QByteArray() << true << "bus" << false;
    QTest::newRow("no address, nothing in the runtime folder")
        << QByteArray() << false << "" << false;
}

void InstancePlaceTest::bus_socket() {
    QFETCH(QByteArray, address);
    QFETCH(bool, runtime_bus);
    QFETCH(QString, name);
    QFETCH(bool, abstract);
    QTemporaryDir runtime;
    if (runtime_bus) {
        // Opening for writing creates the file. A plain file is enough, since this test only finds
        // the place and never connects. The row's bare "bus" then becomes the full path expected.
        QFile file(runtime.filePath(QStringLiteral("bus")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        name = runtime.filePath(name);
    }
    const auto socket = nowstrip::session_bus_socket(address, runtime.path());
    // An empty name in the row means that no socket may be returned, as for tcp only.
    QCOMPARE(socket.has_value(), !name.isEmpty());
    if (socket) {
        QCOMPARE(socket->name, name);
        QCOMPARE(socket->abstract, abstract);
    }
}

void InstancePlaceTest::bus_check_data() {
    QTest::addColumn<QString>("daemon");
    QTest::addColumn<SessionBusCheck::Answer>("answer");
    QTest::newRow("working") << "working" << SessionBusCheck::Answer::answering;
    QTest::newRow("stopped (SIGSTOP)") << "stopped" << SessionBusCheck::Answer::silent;
    QTest::newRow("not there") << "gone" << SessionBusCheck::Answer::absent;
}

void InstancePlaceTest::bus_check() {
    QFETCH(QString, daemon);
    QFETCH(SessionBusCheck::Answer, answer);
    // 77 means the test may be skipped; any other code that isn't zero makes the missing tool a
    // failure.
    if (const int code = missing_tools_exit_code({"dbus-daemon"})) {
        if (code == 77)
            QSKIP("dbus-daemon is not installed");
        QFAIL("dbus-daemon is not installed");
    }
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    // A frozen daemon's socket still takes connections through the kernel, but no reply comes, so
    // only the time limit can settle that case. With the daemon gone, the check can tell at once.
    if (daemon == QLatin1String("stopped"))
        bus.freeze();
    else if (daemon == QLatin1String("gone"))
        bus.stop_daemon();
    SessionBusCheck check;
    QElapsedTimer clock;
    clock.start();
    check.start(SessionBusCheck::LIMIT_MS);
    QCOMPARE(check.wait(), answer);
    // Never past its limit, and an answer in the time a working daemon takes.
    QVERIFY(clock.elapsed() < SessionBusCheck::LIMIT_MS + 500);
    // Silence is known only once the limit has run out, so just the other two answers must come
    // quickly.
    if (answer != SessionBusCheck::Answer::silent)
        QVERIFY(clock.elapsed() < 500);
    QCOMPARE(SessionBusCheck::safe(answer), answer != SessionBusCheck::Answer::silent);
    bus.stop_daemon();
}

QTEST_GUILESS_MAIN(InstancePlaceTest)
#include "instance_place_test.moc"
