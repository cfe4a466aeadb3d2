/*
 * Tests reading and writing the settings file on a real file system, with damaged content and
 * under failing conditions. The first part holds the tools: a child process for reads that may
 * block, a look at what stands at a path, and guard objects that use up descriptors, mount over a
 * file or cut writes short while they live. The tests for failed saves check that the error gives
 * a reason and that the previous file and its folder are as they were. The guards on descriptors
 * and file size end before those checks, which open files themselves.
 */
#include "category_log.h"
#include "file_bytes.h"
#include "json_text.h"
#include "read_only_folder.h"
#include "settings_file.h"
#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using nowstrip::SettingsRecord;

using nowstrip::testing::read_all;
using nowstrip::testing::write_all;

namespace {

// Records are compared as text because that shows member order and tells the whole number 2 from
// the real 2.0.
QString written_form(const SettingsRecord& record) {
    return QString::fromStdString(nowstrip::to_json_text(record));
}

// The expected texts in load_data() are made from this by replacement. It ends in "false}", the
// value of always_on_top and the closing brace, which is where further keys are put in.
const QString DEFAULTS = written_form(nowstrip::DEFAULT_SETTINGS);

// Runs `body` in a child process with a memory cap, so that a read that blocks for ever or never
// ends is seen as such and ended: "hung", "crashed" or the body's own exit code.
QString in_child(const std::function<int()>& body, std::chrono::milliseconds limit) {
    const pid_t child = fork();
    if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
        // (AddressSanitizer maps its memory as it goes, and would fail under the cap.)
        const rlimit memory{1ul << 30, 1ul << 30};
        // 1 << 30 bytes is 1 GiB of address space, as soft and hard limit: a read without end soon
        // fails to get memory instead of using up the machine's.
        setrlimit(RLIMIT_AS, &memory);
#endif
        // _exit() ends the child here: returning would run the rest of the test a second time,
        // with its own removal of the temporary folder, and exit() would flush output buffers
        // copied from the parent.
        _exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid() return 0 while the child runs, so the loop looks again every 10 ms
    // until the limit is past. After SIGKILL the second waitpid() collects the child, so no zombie
    // stays behind.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return QStringLiteral("hung");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status))
        return QStringLiteral("crashed");
    return QString::number(WEXITSTATUS(status));
}

// What stands at a path, its link not followed.
QString kind_of(const QString& path) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    // The target is part of the answer, so a link turned to another place counts as a change, as
    // does a link replaced by a file.
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("device");
    return QStringLiteral("file");
}

// Makes `path` the kind of thing a row names. A device of the test's own where it may make one, so
// that a write that wrongly replaces it harms nothing else.
bool make_kind(const QString& kind, const QString& path, const QDir& dir) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("FIFO"))
        return mkfifo(name.constData(), 0600) == 0;
    if (kind == QLatin1String("folder"))
        return dir.mkdir(QFileInfo(path).fileName());
    // The FIFO gets a name of its own beside `path`, so the folder then holds two entries, and the
    // test expects to find both again.
    if (kind == QLatin1String("link to a FIFO"))
        return mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) ==
                   0 &&
               QFile::link(dir.filePath(QStringLiteral("fifo")), path);
    if (kind == QLatin1String("link to an endless device")) {
        const QString zero = dir.filePath(QStringLiteral("zero"));
        // mknod() for a device needs a privilege that ordinary users lack; without it the link
        // leads to the system's own /dev/zero.
        const bool own =
            mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
        return QFile::link(own ? zero : QStringLiteral("/dev/zero"), path);
    }
    return false;
}

// Holds every free descriptor while it lives.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        // dup(0) returns a new descriptor until the process reaches its limit, and then -1; after
        // that an open() fails with EMFILE. Descriptor 0 has to be open for this to take hold.
        for (int fd = dup(0); fd >= 0; fd = dup(0))
            held.push_back(fd);
    }
    ~NoFreeDescriptors() {
        for (const int fd : held)
            close(fd);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    std::vector<int> held;
};

// Another file bound over a path while it lives, read and write: a mount point, which nothing
// can be renamed over.
class BoundOver {
public:
    // target is declared before bound and so is set first; the mount call in the second
    // initializer relies on it.
    BoundOver(const QString& source, const QString& path)
        : target(QFile::encodeName(path))
        , bound(mount(QFile::encodeName(source).constData(), target.constData(), nullptr, MS_BIND,
                      nullptr) == 0) {}
    ~BoundOver() {
        // Unmounts just what was mounted here. MNT_DETACH takes the mount away from the path at
        // once, even if something still has the file open.
        if (bound)
            umount2(target.constData(), MNT_DETACH);
    }
    BoundOver(const BoundOver&) = delete;
    BoundOver& operator=(const BoundOver&) = delete;

    bool ok() const { return bound; }

private:
    QByteArray target;
    bool bound;
};

// Holds the file size limit below the settings text while it lives: a write cut short, as on a
// full disk.
class SizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it leaves
    // write() to fail with EFBIG, which the code under test can report.
    explicit SizeLimit(rlim_t bytes)
        : old_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit small = old_limit;
        // The hard limit stays, since a process without privileges may raise its soft limit up to
        // the hard one but not the hard one itself: that is what lets the destructor put the old
        // value back.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SizeLimit() {
        // The limit goes first: with the old handler back while it still holds, a write could end
        // the process.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    rlimit old_limit{};
    void (*old_handler)(int);
};

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data();
    void load();
    void missing_file_gives_defaults();
    void deep_nesting_is_refused();
    void commit_writes_one_exact_line();
    void unusable_file_is_kept_as_backup();
    void failed_write_leaves_previous_file_whole();
    void not_a_regular_file_is_left_alone_data();
    void not_a_regular_file_is_left_alone();
    void failed_write_says_why_data();
    void failed_write_says_why();
    void unusable_file_is_never_lost_data();
    void unusable_file_is_never_lost();
    void readers_fall_back_data();
    void readers_fall_back();
};

void TestSettingsFile::load_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("unusable");

    // Changes one piece of the default text; the result is a copy, so rows can chain further
    // replace() calls on it. A search text that is not in DEFAULTS changes nothing, and the row
    // would then expect plain defaults.
    const auto with = [](const char* replacement_from, const char* replacement_to) {
        QString text = DEFAULTS;
        return text.replace(QLatin1String(replacement_from), QLatin1String(replacement_to));
    };
    QTest::newRow("empty file") << QByteArray() << DEFAULTS << true;
    QTest::newRow("array") << QByteArray("[]") << DEFAULTS << true;
    QTest::newRow("number") << QByteArray("5") << DEFAULTS << true;
    QTest::newRow("null") << QByteArray("null") << DEFAULTS << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"x\": 5}") << DEFAULTS << true;
    QTest::newRow("malformed") << QByteArray("{\"x\": 5,") << DEFAULTS << true;
    QTest::newRow("trailing garbage") << QByteArray("{\"x\": 5} x") << DEFAULTS << true;
    // The largest double is about 1.8e308, so 1e400 has no finite value to store.
    QTest::newRow("number out of range") << QByteArray("{\"x\": 1e400}") << DEFAULTS << true;
    // 0xC3 opens a two-byte character and wants a byte from 0x80 to 0xBF next; 0x28 is a plain
    // opening parenthesis.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"font\": \"\xC3\x28\"}") << DEFAULTS << true;
    QTest::newRow("empty object") << QByteArray("{}") << DEFAULTS << false;
    // Keys come out in the order of the defaults, whatever order the file has, and those missing
    // from the file are filled in: four keys go in, eleven come out.
    QTest::newRow("keys in another order")
        << QByteArray(R"({"always_on_top": true, "font": "Arial", "x": 5, "width": 900})")
        << with(R"("x": 100)", R"("x": 5)")
               .replace(QLatin1String(R"("width": 750)"), QLatin1String(R"("width": 900)"))
               .replace(QLatin1String(R"("font": "Segoe UI")"), QLatin1String(R"("font": "Arial")"))
               .replace(QLatin1String("false}"), QLatin1String("true}"))
        << false;
    // y is a default key and stays in its place with the later value 8; extra is not, so it goes
    // after always_on_top, once and with 2.
    QTest::newRow("repeated key keeps its place and last value")
        << QByteArray(R"({"extra": 1, "y": 7, "extra": 2, "y": 8})")
        << with(R"("y": 100)", R"("y": 8)")
               .replace(QLatin1String("false}"), QLatin1String(R"(false, "extra": 2})"))
        << false;
    QTest::newRow("font and a further key holding an array")
        << QByteArray(R"({"font": "Arial", "list": [1, "two", {"three": [3.0]}]})")
        << with(R"("Segoe UI")", R"("Arial")")
               .replace(QLatin1String("false}"),
                        QLatin1String(R"(false, "list": [1, "two", {"three": [3.0]}]})"))
        << false;
    QTest::newRow("whole scale stays whole")
        << QByteArray(R"({"scale": 2})") << with("\"scale\": 1.0", "\"scale\": 2") << false;
    QTest::newRow("height is carried, not read")
        << QByteArray(R"({"height": 400})") << with(R"("height": 180)", R"("height": 400)")
        << false;
    // Loading does not check types: "left" and null stay in the record and in its written form.
    // Falling back to usable values is left to setting_int() and its kin, which
    // readers_fall_back() tests.
    QTest::newRow("values of another type are kept")
        << QByteArray(R"({"x": "left", "scale": null, "always_on_top": 1})")
        << with(R"("x": 100)", R"("x": "left")")
               .replace(QLatin1String(R"("scale": 1.0)"), QLatin1String(R"("scale": null)"))
               .replace(QLatin1String("false}"), QLatin1String("1}"))
        << false;
    QTest::newRow("any whitespace and line breaks")
        << QByteArray("\n{\n\t\"x\" :\r\n -20 ,\"y\":-30\n}\n")
        << with(R"("x": 100, "y": 100)", R"("x": -20, "y": -30)") << false;
    // The length is given because a QByteArray made from a C string alone would end at the NUL: 8
    // bytes of object, the NUL and 7 of "garbage" make 16.
    QTest::newRow("NUL and garbage after the object")
        << QByteArray("{\"x\": 5}\0garbage", 16) << DEFAULTS << true;
    QTest::newRow("NUL after the object") << QByteArray("{\"x\": 5}\0", 9) << DEFAULTS << true;
    // JSON whitespace is space, tab, line feed and carriage return; a form feed is not among them,
    // though isspace() accepts it.
    QTest::newRow("form feed after the object") << QByteArray("{\"x\": 5}\f") << DEFAULTS << true;
    QTest::newRow("no-break space after the object")
        << QByteArray("{\"x\": 5}\xC2\xA0") << DEFAULTS << true;
    QTest::newRow("JSON whitespace after the object")
        << QByteArray("{\"x\": 5} \t\r\n") << with(R"("x": 100)", R"("x": 5)") << false;
    QTest::newRow("lone surrogate")
        << QByteArray(R"({"font": "\ud800"})") << with(R"("Segoe UI")", R"("\ud800")") << false;
    // A surrogate pair is high, then low, so DC00 before D800 makes two lone ones. They are kept,
    // with their hex digits in lower case.
    QTest::newRow("lone surrogates in capitals, low before high")
        << QByteArray(R"({"font": "a\uDC00\uD800b"})")
        << with(R"("Segoe UI")", R"("a\udc00\ud800b")") << false;
    QTest::newRow("lone surrogate before a pair")
        << QByteArray(R"({"font": "\ud800\ud83c\udfb5"})")
        << with(R"("Segoe UI")", R"("\ud800\ud83c\udfb5")") << false;
    // In the last text the backslash is itself escaped, so the "ud800" after it is plain letters
    // and no surrogate.
    QTest::newRow("lone surrogates in a further key and its array")
        << QByteArray(R"({"k\udfff": ["\ud800", "\\ud800"]})")
        << with("false}", R"(false, "k\udfff": ["\ud800", "\\ud800"]})") << false;
    // The same two characters come once as escapes and once as UTF-8 bytes, EF B7 90 for U+FDD0
    // and EE 80 80 for U+E000; both are written as escapes.
    QTest::newRow("noncharacter and private use next to each other")
        << QByteArray("{\"font\": \"\\ufdd0\\ue000 \xEF\xB7\x90\xEE\x80\x80\"}")
        << with(R"("Segoe UI")", R"("\ufdd0\ue000 \ufdd0\ue000")") << false;
    QTest::newRow("non-ASCII family") << QByteArray("{\"font\": \"Caf\xC3\xA9 \\u00e9\"}")
                                      << with(R"("Segoe UI")", R"("Caf\u00e9 \u00e9")") << false;
}

void TestSettingsFile::load() {
    QFETCH(QByteArray, file);
    QFETCH(QString, record);
    QFETCH(bool, unusable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QVERIFY(write_all(path, file));
    nowstrip::testing::CategoryLog log("nowstrip.settings");
    const auto loaded = nowstrip::read_settings_file(path);
    QCOMPARE(written_form(loaded.record), record);
    QCOMPARE(loaded.file_unusable, unusable);
    // a file the strip cannot use is said once, naming the file and where it will be kept
    if (unusable) {
        QCOMPARE(log.warnings.size(), 1);
        QVERIFY2(log.warnings[0].contains(QDir::toNativeSeparators(path)) &&
                     log.warnings[0].contains(QLatin1String("settings.json.bak")),
                 qPrintable(log.warnings[0]));
    } else {
        QCOMPARE(log.warnings, QStringList());
    }
    // what is written reads back to the very same bytes
    const auto again = nowstrip::parse_settings(record.toStdString());
    QVERIFY(!again.file_unusable);
    QCOMPARE(written_form(again.record), record);
}

void TestSettingsFile::missing_file_gives_defaults() {
    QTemporaryDir dir;
    const auto loaded = nowstrip::read_settings_file(dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(loaded.record == nowstrip::DEFAULT_SETTINGS);
    // Unlike a damaged file, one that is not there does not count as unusable: it has no content
    // that a backup could keep.
    QVERIFY(!loaded.file_unusable);
    // a folder where the file should be is not a settings file
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
    QVERIFY(
        nowstrip::read_settings_file(dir.filePath(QStringLiteral("folder.json"))).file_unusable);
}

void TestSettingsFile::deep_nesting_is_refused() {
    // A parser that calls itself once for each level could run out of stack on 100000 of them,
    // which would end the process rather than fail the test. The text has to be refused instead,
    // with the defaults as result.
    const int depth = 100000;
    const std::string deep = R"({"x": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const auto loaded = nowstrip::parse_settings(deep);
    QVERIFY(loaded.record == nowstrip::DEFAULT_SETTINGS);
    QVERIFY(loaded.file_unusable);

    // brackets inside texts do not count, and moderate nesting is kept
    const std::string moderate =
        R"({"a": "[[[[[[", "b": )" + std::string(100, '[') + std::string(100, ']') + "}";
    const auto kept = nowstrip::parse_settings(moderate);
    QVERIFY(!kept.file_unusable);
    QCOMPARE(kept.record["a"].get<std::string>(), std::string("[[[[[["));
}

void TestSettingsFile::commit_writes_one_exact_line() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    SettingsRecord record = nowstrip::DEFAULT_SETTINGS;
    record["scale"] = 137 / 100.0;
    record["further"] = SettingsRecord::parse(R"({"k": [1, 2.5]})");
    QVERIFY(nowstrip::write_settings_file(path, record));
    const QByteArray bytes = read_all(path);
    QVERIFY(!bytes.endsWith('\n'));
    // further is new to the record and so comes last: chopped(1) takes off the closing brace of
    // the defaults, and the text added ends with two braces, one for further's object and one for
    // the record.
    QCOMPARE(QString::fromLatin1(bytes),
             DEFAULTS.chopped(1).replace(QLatin1String(R"("scale": 1.0)"),
                                         QLatin1String(R"("scale": 1.37)")) +
                 QLatin1String(R"(, "further": {"k": [1, 2.5]}})"));
    QVERIFY(nowstrip::read_settings_file(path).record == record);
}

void TestSettingsFile::unusable_file_is_kept_as_backup() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QByteArray broken("{\"x\": 300, oops");
    QVERIFY(write_all(path, broken));
    auto loaded = nowstrip::read_settings_file(path);
    QVERIFY(loaded.file_unusable);

    QVERIFY(nowstrip::write_settings_file(path, loaded.record, /*keep_backup=*/true));
    QCOMPARE(read_all(path + QStringLiteral(".bak")), broken);
    QCOMPARE(QString::fromLatin1(read_all(path)), DEFAULTS);

    // later commits leave the backup alone
    loaded.record["x"] = 5;
    QVERIFY(nowstrip::write_settings_file(path, loaded.record));
    QCOMPARE(read_all(path + QStringLiteral(".bak")), broken);
}

void TestSettingsFile::failed_write_leaves_previous_file_whole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QVERIFY(nowstrip::write_settings_file(path, nowstrip::DEFAULT_SETTINGS));
    const QByteArray before = read_all(path);

    // A file-size limit makes the write fail part way, as a full disk would.
    SettingsRecord big = nowstrip::DEFAULT_SETTINGS;
    big["padding"] = std::string(64 * 1024, 'p');
    rlimit old_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // No check stands between setting the limit and lifting it: a failing QVERIFY returns at once,
    // and the later tests would run with the limit still on.
    const bool written = nowstrip::write_settings_file(path, big).ok;
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    QVERIFY(!written);
    QCOMPARE(read_all(path), before);
    const QStringList left_over = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(left_over, QStringList{QStringLiteral("settings.json")});
}

void TestSettingsFile::not_a_regular_file_is_left_alone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("FIFO");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("link to a FIFO") << QStringLiteral("link to a FIFO");
    QTest::newRow("link to an endless device") << QStringLiteral("link to an endless device");
}

void TestSettingsFile::not_a_regular_file_is_left_alone() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QVERIFY(make_kind(kind, path, QDir(dir.path())));
    const QString before = kind_of(path);
    // QDir::System is needed to list FIFOs and devices. The same filter is used again at the end,
    // so a leftover or a vanished entry shows.
    const QStringList entries =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);

    // Read at once, as defaults: no wait for a writer, no endless read.
    const QString read = in_child(
        [&path] {
            const auto loaded = nowstrip::read_settings_file(path);
            return loaded.file_unusable && loaded.record == nowstrip::DEFAULT_SETTINGS ? 0 : 1;
        },
        std::chrono::seconds(5));
    // "0" is the one good answer. "1" means a wrong result, "hung" a read that was still waiting
    // on the FIFO or the endless device after five seconds, and "crashed" one ended by a signal,
    // as after running into the memory cap.
    QCOMPARE(read, QStringLiteral("0"));

    // Never replaced, never kept as a backup: the save refuses and says why.
    const auto written = nowstrip::write_settings_file(path, nowstrip::DEFAULT_SETTINGS, true);
    QVERIFY(!written.ok);
    QVERIFY2(written.error.contains(QLatin1String("settings.json")), qPrintable(written.error));
    QCOMPARE(kind_of(path), before);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             entries);
}

void TestSettingsFile::failed_write_says_why_data() {
    QTest::addColumn<QString>("condition");
    // What the reason says, where it does not depend on who runs the test.
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only settings.json")
        << QStringLiteral("read-only file") << QStringLiteral("read-only");
    QTest::newRow("read-only folder") << QStringLiteral("read-only folder") << QString();
    QTest::newRow("folder named settings.json")
        << QStringLiteral("folder") << QStringLiteral("is a folder");
    // The system's own wording for the error number is expected, fetched at run time so that it
    // fits the platform and locale.
    QTest::newRow("full disk") << QStringLiteral("full disk")
                               << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("no free descriptors")
        << QStringLiteral("no free descriptors") << QString::fromLocal8Bit(std::strerror(EMFILE));
    QTest::newRow("cut short when flushed")
        << QStringLiteral("size limit") << QString::fromLocal8Bit(std::strerror(EFBIG));
    QTest::newRow("rename refused")
        << QStringLiteral("mount point") << QString::fromLocal8Bit(std::strerror(EBUSY));
}

void TestSettingsFile::failed_write_says_why() {
    QFETCH(QString, condition);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // Declared after dir, so it is destroyed before dir removes the folder; read_only and bound
    // follow the same order.
    std::unique_ptr<SmallDisk> disk;
    if (condition == QLatin1String("full disk")) {
        if (!ReadOnlyFolder::enter_private_mounts() && !ReadOnlyFolder::in_private_mounts())
            QSKIP("mounts are not allowed here");
        // Set up before the first write, so that the settings file lands on the small disk. fill()
        // waits until that file is written whole, and then takes the room the next save would
        // need.
        disk = std::make_unique<SmallDisk>(dir.path(), 4);
        QVERIFY2(disk->ok(), qPrintable(disk->why_not()));
    }
    SettingsRecord before = nowstrip::DEFAULT_SETTINGS;
    before["x"] = 1;
    if (condition == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.json")));
    else
        QVERIFY(nowstrip::write_settings_file(path, before));
    const QByteArray before_bytes = read_all(path);
    if (disk)
        QVERIFY(disk->fill(QStringLiteral("filler")));

    std::unique_ptr<ReadOnlyFolder> read_only;
    if (condition.startsWith(QLatin1String("read-only"))) {
        ReadOnlyFolder::enter_private_mounts();
        // A folder that only its permissions keep read-only still lets the file be rewritten in
        // place: only a read-only mount will do.
        const bool file = condition == QLatin1String("read-only file");
        read_only = std::make_unique<ReadOnlyFolder>(file ? path : dir.path(), file);
        if (!read_only->ok())
            QSKIP(qPrintable(read_only->why_not()));
    }
    QTemporaryDir elsewhere;
    std::unique_ptr<BoundOver> bound;
    if (condition == QLatin1String("mount point")) {
        if (!ReadOnlyFolder::enter_private_mounts())
            QSKIP("mounts are not allowed here");
        const QString source = elsewhere.filePath(QStringLiteral("settings.json"));
        // The file mounted on top holds the same bytes, so the comparison with before_bytes at the
        // end works through the mount. It lives in another folder, where it does not show up in
        // the listing.
        QVERIFY(write_all(source, before_bytes));
        bound = std::make_unique<BoundOver>(source, path);
        QVERIFY(bound->ok());
    }
    SettingsRecord after = before;
    after["x"] = 2;
    nowstrip::SettingsWrite written;
    if (condition == QLatin1String("no free descriptors")) {
        // The inner block frees the descriptors before the checks below, which need some to read
        // the file and list the folder.
        NoFreeDescriptors held;
        written = nowstrip::write_settings_file(path, after);
    } else if (condition == QLatin1String("size limit")) {
        // Below the text, which goes out in one piece when the file is flushed.
        SizeLimit limit(64);
        written = nowstrip::write_settings_file(path, after);
    } else {
        written = nowstrip::write_settings_file(path, after);
    }

    QVERIFY(!written.ok);
    QVERIFY(!written.error.isEmpty());
    QVERIFY2(written.error.contains(reason, Qt::CaseInsensitive), qPrintable(written.error));
    // The previous file whole, and nothing left beside it.
    QCOMPARE(read_all(path), before_bytes);
    // filler is the test's own file; a temporary file left by the failed save would show here.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList{QStringLiteral("settings.json")});
}

void TestSettingsFile::unusable_file_is_never_lost_data() {
    QTest::addColumn<QString>("condition");
    QTest::newRow("backup path is a folder") << QStringLiteral("folder");
    QTest::newRow("disk too full for the copy") << QStringLiteral("full disk");
}

void TestSettingsFile::unusable_file_is_never_lost() {
    QFETCH(QString, condition);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString backup = path + QStringLiteral(".bak");
    std::unique_ptr<SmallDisk> disk;
    if (condition == QLatin1String("full disk")) {
        if (!ReadOnlyFolder::enter_private_mounts() && !ReadOnlyFolder::in_private_mounts())
            QSKIP("mounts are not allowed here");
        disk = std::make_unique<SmallDisk>(dir.path(), 4);
        QVERIFY2(disk->ok(), qPrintable(disk->why_not()));
    }
    // Two pages of a broken file, and an older backup of one.
    const QByteArray broken = "{\"x\": 300, oops" + QByteArray(6000, ' ');
    QVERIFY(write_all(path, broken));
    const QByteArray older("{\"older\": ");
    if (condition == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.json.bak")));
    else
        QVERIFY(write_all(backup, older));
    if (disk)
        QVERIFY(disk->fill(QStringLiteral("filler")));

    const auto loaded = nowstrip::read_settings_file(path);
    QVERIFY(loaded.file_unusable);
    const auto written = nowstrip::write_settings_file(path, loaded.record, /*keep_backup=*/true);

    QVERIFY(!written.ok);
    QVERIFY2(written.error.contains(QLatin1String("settings.json.bak")), qPrintable(written.error));
    // With no copy made, the broken file is the sole one left with its content, so the save has to
    // give up rather than replace it.
    QCOMPARE(read_all(path), broken);
    if (condition == QLatin1String("folder"))
        QVERIFY(QFileInfo(backup).isDir());
    else
        QCOMPARE(read_all(backup), older);
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("filler"));
    // The extra brackets keep the comma between the names from splitting the macro's arguments.
    // entryList() sorts by name, which puts settings.json first.
    QCOMPARE(left,
             (QStringList{QStringLiteral("settings.json"), QStringLiteral("settings.json.bak")}));
}

void TestSettingsFile::readers_fall_back_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("on_top");

    QTest::newRow("defaults") << QByteArray("{}") << 100 << 750 << 1.0 << 1.0 << "#ffffff"
                              << "Segoe UI" << false;
    QTest::newRow("good values") << QByteArray(
                                        R"({"x": -1200, "width": 500, "scale": 0.7, "opacity": 0.2,
        "color": "#12ab9f", "font": "Arial", "always_on_top": true})")
                                 << -1200 << 500 << 0.7 << 0.2 << "#12ab9f"
                                 << "Arial" << true;
    QTest::newRow("wrong types")
        << QByteArray(R"({"x": "left", "width": [1], "scale": "big", "opacity": {},
        "color": 7, "font": null, "always_on_top": "yes"})")
        << 100 << 750 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    // Fractions are cut off, not rounded: 300.9 gives 300.
    QTest::newRow("reals for whole numbers")
        << QByteArray(R"({"x": 300.9, "width": 640.5})") << 300 << 640 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    // Both ends are held to 16777215, which is 2^24 - 1, with the sign kept. Neither number fits a
    // 32-bit int, and the second is the largest unsigned 64-bit value.
    QTest::newRow("beyond the toolkit's range")
        << QByteArray(R"({"x": -99999999999999999999, "width": 18446744073709551615})") << -16777215
        << 16777215 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    // A scale out of range goes back to 1.0 instead of to the nearest usable value. The other two
    // scales have no column; the test expects 1.0 for them in each row.
    QTest::newRow("scale zero, negative, huge")
        << QByteArray(R"({"scale": 0, "artist_scale": -1, "title_scale": 1e9})") << 100 << 750
        << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("not a colour") << QByteArray(R"({"color": "#fff; } QWidget { x"})") << 100 << 750
                                  << 1.0 << 1.0 << "#ffffff"
                                  << "Segoe UI" << false;
    // Opacity is raised to the lowest value, 0.2, and does not return to the default 1.0: here 0,
    // and below 0.19 and -1, end there. The negative width in the last row is likewise raised to 0
    // and not replaced by 750.
    QTest::newRow("opacity zero") << QByteArray(R"({"opacity": 0})") << 100 << 750 << 1.0 << 0.2
                                  << "#ffffff"
                                  << "Segoe UI" << false;
    QTest::newRow("opacity below the menu's lowest")
        << QByteArray(R"({"opacity": 0.19})") << 100 << 750 << 1.0 << 0.2 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("opacity negative")
        << QByteArray(R"({"opacity": -1})") << 100 << 750 << 1.0 << 0.2 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("negative width")
        << QByteArray(R"({"width": -5})") << 100 << 0 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
}

void TestSettingsFile::readers_fall_back() {
    QFETCH(QByteArray, file);
    const auto record = nowstrip::parse_settings(file.toStdString()).record;
    // QTEST compares with the column named last, which for always_on_top is on_top.
    QTEST(nowstrip::setting_int(record, "x"), "x");
    QTEST(nowstrip::setting_int(record, "width"), "width");
    QTEST(nowstrip::setting_real(record, "scale"), "scale");
    QTEST(nowstrip::setting_real(record, "opacity"), "opacity");
    QTEST(nowstrip::setting_text(record, "color"), "color");
    QTEST(nowstrip::setting_text(record, "font"), "font");
    QTEST(nowstrip::setting_flag(record, "always_on_top"), "on_top");
    QCOMPARE(nowstrip::setting_real(record, "artist_scale"), 1.0);
    QCOMPARE(nowstrip::setting_real(record, "title_scale"), 1.0);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "settings_file_test.moc"
