/*
 * Checks how a settings writer reports failed saves and when it keeps a copy of the old file. Both
 * tests force failures with real objects in a temporary directory, a folder or a FIFO standing
 * where a file should be. They then remove the obstacle and save again with the same writer,
 * because its failure text and its warnings depend on the saves before. The log catcher has to
 * exist during those saves, since it collects messages only while it lives.
 */
#include "category_log.h"
#include "file_bytes.h"
#include "settings_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using nowstrip::SettingsWriter;
using nowstrip::testing::CategoryLog;
using nowstrip::testing::read_all;
using nowstrip::testing::write_all;

class TestSettingsWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void each_run_of_failures_is_said_once();
    void backup_is_kept_once_it_could_be_written();
};

void TestSettingsWriter::each_run_of_failures_is_said_once() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    SettingsWriter writer(path);
    CategoryLog log("nowstrip.settings");
    QDir folder(dir.path());

    QVERIFY(folder.mkdir(QStringLiteral("settings.json")));
    QVERIFY(!writer.save(nowstrip::DEFAULT_SETTINGS));
    QVERIFY(!writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(writer.failure(), QStringLiteral("settings.json is a folder"));
    QCOMPARE(log.warnings.size(), 1);
    // Where, and why.
    QVERIFY2(log.warnings[0].contains(QDir::toNativeSeparators(path)) &&
                 log.warnings[0].contains(QLatin1String("settings.json is a folder")),
             qPrintable(log.warnings[0]));

    // Another reason is said again.
    QVERIFY(folder.rmdir(QStringLiteral("settings.json")));
    // A FIFO is neither a file nor a folder, so the reason changes and the count goes from 1 to 2.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(writer.failure(), QStringLiteral("settings.json is not a regular file"));
    QCOMPARE(log.warnings.size(), 2);

    // A save that works ends the run; the next failure is a new one.
    QVERIFY(QFile::remove(path));
    QVERIFY(writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(writer.failure(), QString());
    QVERIFY(QFile::remove(path));
    QVERIFY(folder.mkdir(QStringLiteral("settings.json")));
    // The reason is the same as in the first run, yet the count reaches 3, because a successful
    // save came in between.
    QVERIFY(!writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(log.warnings.size(), 3);
}

void TestSettingsWriter::backup_is_kept_once_it_could_be_written() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString backup = path + QStringLiteral(".bak");
    const QByteArray broken("{oops");
    QVERIFY(write_all(path, broken));
    // A folder under the backup's name blocks the copy, while settings.json itself could still be
    // replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.json.bak")));
    SettingsWriter writer(path);
    writer.keep_backup_first(true);
    CategoryLog log("nowstrip.settings");

    // No copy, no save: the broken file stays until one can be kept.
    QVERIFY(!writer.save(nowstrip::DEFAULT_SETTINGS));
    QVERIFY2(writer.failure().contains(QLatin1String("settings.json.bak")),
             qPrintable(writer.failure()));
    QCOMPARE(read_all(path), broken);

    QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("settings.json.bak")));
    QVERIFY(writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(read_all(backup), broken);
    // Kept once: later saves leave the backup alone.
    QVERIFY(write_all(path, "{\"x\": 5}"));
    // The file now holds other bytes, so a second copy would show as a changed backup.
    QVERIFY(writer.save(nowstrip::DEFAULT_SETTINGS));
    QCOMPARE(read_all(backup), broken);
    QCOMPARE(log.warnings.size(), 1);
}

QTEST_GUILESS_MAIN(TestSettingsWriter)
#include "settings_writer_test.moc"
