/*
 * Tests which folder the settings live in, in three steps: the bare rule with a made-up answer
 * about writability, the real writability probe on real folders, and MediaWidget reading and
 * writing through the chosen folder. The tests share one temporary folder that serves as
 * XDG_CONFIG_HOME and is emptied before each of them. The read-only case needs mounts and is
 * skipped where they are refused.
 */
#include "app_identity.h"
#include "base_directory.h"
#include "media_widget.h"
#include "read_only_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using nowstrip::MediaWidget;

namespace {

// Leftovers of the writability probe, which must never stay behind.
QStringList probe_files(const QString& dir) {
    // The probe's names start with a dot, so without the Hidden flag the list would be empty even
    // with leftovers present.
    return QDir(dir).entryList({QStringLiteral(".nowstrip-probe-*")},
                               QDir::Files | QDir::Hidden | QDir::System);
}

int setting_x(const MediaWidget& window) {
    return window.settings().at("x").get<int>();
}

} // namespace

class BaseDirectoryTest : public QObject {
    Q_OBJECT

    bool can_mount = false;
    QTemporaryDir config_home;

private Q_SLOTS:
    void initTestCase();
    void init();

    void rule_data();
    void rule();
    void probe_data();
    void probe();

    void writable_program_folder_is_used_as_is();
    void read_only_program_folder_sends_settings_to_the_config_folder();
    void config_folder_is_made_on_the_first_commit();
};

void BaseDirectoryTest::initTestCase() {
    nowstrip::set_app_identity();
    // The result is kept so that the read-only test can skip, rather than fail, where mounts are
    // refused.
    can_mount = ReadOnlyFolder::enter_private_mounts();
    QVERIFY(config_home.isValid());
    // Set before any test asks for the base path, so the user's real configuration folder stays
    // out of the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home.path()));
}

void BaseDirectoryTest::init() {
    // Qt Test runs this before each test and each data row. Removing the tree takes the folder
    // itself away too, so it is made again under the same path, which XDG_CONFIG_HOME still names.
    QDir(config_home.path()).removeRecursively();
    QDir().mkpath(config_home.path());
}

void BaseDirectoryTest::rule_data() {
    QTest::addColumn<bool>("program_writable");
    QTest::addColumn<QString>("config_dir");
    QTest::addColumn<QString>("expected");

    QTest::newRow("writable program folder") << true << "/home/u/.config/nowstrip"
                                             << "/opt/ns";
    QTest::newRow("read-only program folder") << false << "/home/u/.config/nowstrip"
                                              << "/home/u/.config/nowstrip";
    // With no config folder to turn to, the program's folder is the answer even though it cannot
    // be written.
    QTest::newRow("read-only, no config location") << false << ""
                                                   << "/opt/ns";
}

void BaseDirectoryTest::rule() {
    QFETCH(bool, program_writable);
    QFETCH(QString, config_dir);
    QFETCH(QString, expected);

    QStringList asked;
    // Takes the place of the real probe, so the paths in the rows need not exist. It also notes
    // each folder it is asked about.
    const auto check = [&](const QString& dir) {
        asked << dir;
        return program_writable;
    };
    QCOMPARE(nowstrip::choose_base_directory(QStringLiteral("/opt/ns"), config_dir, check),
             expected);
    // Only the program's folder is ever in question; the config folder is not tested or made.
    for (const QString& dir : asked)
        QCOMPARE(dir, QStringLiteral("/opt/ns"));
}

void BaseDirectoryTest::probe_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepts");

    QTest::newRow("writable folder") << "writable" << true;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("a file, not a folder") << "file" << false;
    QTest::newRow("read-only folder") << "read-only" << false;
}

void BaseDirectoryTest::probe() {
    QFETCH(QString, kind);
    QFETCH(bool, accepts);

    QTemporaryDir tmp;
    QString dir = tmp.filePath(QStringLiteral("d"));
    QVERIFY(QDir().mkpath(dir));
    // Declared outside the branches so that it lives through the checks below, and after tmp so
    // that it is destroyed before tmp deletes its tree.
    std::unique_ptr<ReadOnlyFolder> read_only;
    if (kind == QLatin1String("missing")) {
        dir = tmp.filePath(QStringLiteral("nothing-here"));
    } else if (kind == QLatin1String("file")) {
        dir = tmp.filePath(QStringLiteral("f"));
        QFile file(dir);
        // Opening for writing is enough to create the file; it stays empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("read-only")) {
        read_only = std::make_unique<ReadOnlyFolder>(dir);
        if (!read_only->ok())
            QSKIP(qPrintable(QStringLiteral("no read-only folder here: ") + read_only->why_not()));
        // The folder must really refuse a new file, or the row proves nothing.
        QFile file(QDir(dir).filePath(QStringLiteral("x")));
        QVERIFY(!file.open(QIODevice::WriteOnly));
    }

    QCOMPARE(nowstrip::accepts_new_files(dir), accepts);
    // Only a real folder can hold leftovers, so the missing path and the plain file skip this
    // check.
    if (QFileInfo(dir).isDir())
        QCOMPARE(probe_files(dir), QStringList());
}

void BaseDirectoryTest::writable_program_folder_is_used_as_is() {
    const QString program_dir = QCoreApplication::applicationDirPath();
    // This relies on the folder of the test program itself being writable, as a build folder
    // normally is.
    QCOMPARE(MediaWidget::get_base_path(), program_dir);
    QCOMPARE(probe_files(program_dir), QStringList());
    // Asking for the path must not create the config folder as a side effect.
    QVERIFY(!QFileInfo::exists(QDir(config_home.path()).filePath(QStringLiteral("nowstrip"))));
}

void BaseDirectoryTest::read_only_program_folder_sends_settings_to_the_config_folder() {
    if (!can_mount)
        QSKIP("mounts are not allowed here; the package test covers an installed copy");
    const QString program_dir = QCoreApplication::applicationDirPath();
    const QString config_dir = QDir(config_home.path()).filePath(QStringLiteral("nowstrip"));
    // The program's folder shows a settings file of its own, read-only: it must be ignored, since
    // no commit could ever replace it.
    QTemporaryDir shown;
    {
        // The inner block closes the file, so its text is written out before the folder is shown
        // in place of the program's.
        QFile beside(shown.filePath(QStringLiteral("settings.json")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.write(R"({"x": 999})");
    }
    ReadOnlyFolder read_only(program_dir, shown.path());
    QVERIFY2(read_only.ok(), qPrintable(read_only.why_not()));
    // Proves that the foreign settings file is visible there; otherwise ignoring it would show
    // nothing.
    QVERIFY(QFileInfo::exists(QDir(program_dir).filePath(QStringLiteral("settings.json"))));

    QCOMPARE(MediaWidget::get_base_path(), config_dir);
    {
        MediaWidget first;
        QCOMPARE(setting_x(first), nowstrip::DEFAULT_SETTINGS.at("x").get<int>());
        // This change is not committed, but the commit of y that follows must write the whole
        // record: the second window expects both 321 and 123.
        first.upd_set("x", 321, false);
        first.upd_set("y", 123, true);
    }
    QVERIFY(QFileInfo::exists(QDir(config_dir).filePath(QStringLiteral("settings.json"))));

    // The first window is gone by now, so its values have to come back from what it stored.
    MediaWidget second;
    QCOMPARE(setting_x(second), 321);
    // Read from the window's y() rather than from its settings, so the stored value must also have
    // been applied.
    QCOMPARE(second.y(), 123);
}

void BaseDirectoryTest::config_folder_is_made_on_the_first_commit() {
    const QString config_dir = QDir(config_home.path()).filePath(QStringLiteral("nowstrip"));
    MediaWidget window(config_dir);
    // Starting and reading leave no trace; only a commit makes the folder.
    QVERIFY(!QFileInfo::exists(config_dir));
    window.upd_set("x", 40, true);
    QVERIFY(QFileInfo::exists(QDir(config_dir).filePath(QStringLiteral("settings.json"))));
    QCOMPARE(setting_x(MediaWidget(config_dir)), 40);
}

QTEST_MAIN(BaseDirectoryTest)
#include "base_directory_test.moc"
