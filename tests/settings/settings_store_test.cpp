/*
 * Runs a SettingsStore against real files in temporary folders and checks both what it holds in
 * memory and what reaches the disk. A typical test fills a Folder, builds a store on that folder's
 * path, changes settings through the store, then reads the file back and compares it as parsed
 * JSON or as exact bytes. The store keeps track of changes not yet written, so the order of calls
 * matters: a step may write at once or leave a debt that save_unsaved settles.
 */
#include "category_log.h"
#include "file_bytes.h"
#include "json_text.h"
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using nowstrip::SettingsRecord;
using nowstrip::SettingsStore;
using nowstrip::testing::CategoryLog;

using nowstrip::testing::read_all;
using nowstrip::testing::write_all;

namespace {

// A folder holding a settings file with `text`, or none when it is empty.
struct Folder {
    explicit Folder(const QByteArray& text) {
        if (!text.isEmpty())
            write_all(file(), text);
    }
    QString file() const { return dir.filePath(QStringLiteral("settings.json")); }
    QByteArray text() const { return read_all(file()); }
    bool written() const { return QFile::exists(file()); }

    // Initialised before the constructor body runs, so file() already has a path there. The folder
    // is deleted with this member, so a Folder must outlive the saves made in it.
    QTemporaryDir dir;
};

SettingsRecord parsed(const QByteArray& text) {
    return SettingsRecord::parse(text.toStdString());
}

} // namespace

// What a step does to the store: a setting changed live or committed, the width changed live,
// or the strip ending.
enum class Step { set_live, set_commit, width_live, save_unsaved };
// Lets a list of steps travel through QVariant, which addColumn and QFETCH rely on.
Q_DECLARE_METATYPE(QList<Step>)

class SettingsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
    // itself: it fills a table, and the slot of the same name without the ending runs once per
    // row.
    void reads_the_file_in_its_folder();
    void writes_when_committed_or_at_the_end_data();
    void writes_when_committed_or_at_the_end();
    void geometry_is_written_in_whole_pixels_data();
    void geometry_is_written_in_whole_pixels();
    void keys_keep_their_places();
    void failed_save_is_tried_again_at_the_end();
    void unusable_file_is_kept_before_it_is_replaced_data();
    void unusable_file_is_kept_before_it_is_replaced();
};

void SettingsStoreTest::reads_the_file_in_its_folder() {
    Folder folder(R"({"x": 300, "font": "Arial", "extra": [1, 2]})");
    const SettingsStore store(folder.dir.path());
    QCOMPARE(store.path(), folder.file());
    QCOMPARE(store.record()["x"].get<int>(), 300);
    QVERIFY(store.record()["font"] == "Arial");
    QCOMPARE(store.record()["extra"], parsed("[1, 2]"));
    // The file has no "y", so the default fills the gap while the unknown key "extra" is kept.
    QCOMPARE(store.record()["y"], nowstrip::DEFAULT_SETTINGS["y"]);
    QCOMPARE(store.failure(), QString());

    // A folder without a file has the defaults, and nothing is written until a save.
    Folder empty({});
    const SettingsStore fresh(empty.dir.path());
    QCOMPARE(fresh.record(), nowstrip::DEFAULT_SETTINGS);
    QVERIFY(!empty.written());
}

void SettingsStoreTest::writes_when_committed_or_at_the_end_data() {
    QTest::addColumn<QList<Step>>("steps");
    // What the file says of the strip after the steps: its place and width, and the opacity the
    // steps set; empty for the file as it was.
    QTest::addColumn<QByteArray>("file");
    // Something is still to be written at the end.
    QTest::addColumn<bool>("owed");

    using S = Step;
    QTest::newRow("nothing changed: nothing written at the end")
        << QList<Step>{S::save_unsaved} << QByteArray() << false;
    QTest::newRow("a live change is not written by itself")
        << QList<Step>{S::set_live} << QByteArray() << true;
    QTest::newRow("a live change is written at the end")
        << QList<Step>{S::set_live, S::save_unsaved}
        << QByteArray(R"({"x": 40, "y": 50, "width": 750, "opacity": 0.5})") << false;
    QTest::newRow("a committed change is written at once")
        << QList<Step>{S::set_commit}
        << QByteArray(R"({"x": 40, "y": 50, "width": 750, "opacity": 0.5})") << false;
    // The place and width are taken from the strip only when its width changed live.
    QTest::newRow("a live width is taken with the place at the end")
        << QList<Step>{S::width_live, S::save_unsaved}
        << QByteArray(R"({"x": 300, "y": 200, "width": 900, "opacity": 1.0})") << false;
    // Marking the width hands over no numbers, so the committed save writes the place and width
    // the record already had (40, 50 and 750) and the live width stays owed.
    QTest::newRow("a committed setting leaves a live width for the end")
        << QList<Step>{S::width_live, S::set_commit}
        << QByteArray(R"({"x": 40, "y": 50, "width": 750, "opacity": 0.5})") << true;
    QTest::newRow("both at the end")
        << QList<Step>{S::width_live, S::set_live, S::save_unsaved}
        << QByteArray(R"({"x": 300, "y": 200, "width": 900, "opacity": 0.5})") << false;
}

void SettingsStoreTest::writes_when_committed_or_at_the_end() {
    QFETCH(QList<Step>, steps);
    QFETCH(QByteArray, file);
    QFETCH(bool, owed);
    // With no width or opacity here, the 750 and 1.0 in the table come from the defaults.
    const QByteArray before(R"({"x": 40, "y": 50})");
    Folder folder(before);
    SettingsStore store(folder.dir.path());
    for (const Step step : steps) {
        switch (step) {
        case Step::set_live:
        case Step::set_commit:
            // The two cases differ only in the last argument: true writes at once, false leaves
            // the change owed.
            store.set(nowstrip::OPACITY_KEY, 0.5, step == Step::set_commit);
            break;
        case Step::width_live:
            store.mark_width_unsaved();
            break;
        case Step::save_unsaved:
            store.save_unsaved(QPoint(300, 200), 900);
            break;
        }
    }
    const QByteArray now = folder.text();
    if (file.isEmpty()) {
        QCOMPARE(now, before);
    } else {
        const SettingsRecord written = parsed(now);
        const SettingsRecord wanted = parsed(file);
        // Only the keys named in the row are compared, as the written file holds the other
        // settings too.
        for (const auto& [key, value] : wanted.items())
            QVERIFY2(written[key] == value, now.constData());
    }

    // Removing the file makes a debt visible: a store with something owed writes it anew, one with
    // nothing owed leaves the folder empty. The place and width passed next don't matter, since
    // only the file's existence is checked.
    QVERIFY(QFile::remove(folder.file()));
    store.save_unsaved(QPoint(1, 1), 500);
    QCOMPARE(folder.written(), owed);
}

void SettingsStoreTest::geometry_is_written_in_whole_pixels_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("reals taken toward zero")
        << QByteArray(R"({"x": 10.7, "y": -3.9, "width": 800.5})")
        << QByteArray(R"({"x": 10, "y": -3, "width": 800})");
    QTest::newRow("what cannot serve as the default")
        << QByteArray(R"({"x": "left", "y": null, "width": [1]})")
        << QByteArray(R"({"x": 100, "y": 100, "width": 750})");
    // A negative real width ends at 0, while x and y may go below zero and stop at the limit on
    // either side.
    QTest::newRow("beyond the toolkit's limit, clamped")
        << QByteArray(R"({"x": -1e300, "y": 1e300, "width": -5.5})")
        << QByteArray(R"({"x": -16777215, "y": 16777215, "width": 0})");
    // Whole numbers are not clamped, so -5 stays where -5.5 became 0. The value 99999999999 does
    // not fit in 32 bits, so it also shows that nothing narrows it on the way.
    QTest::newRow("a whole number stays as the user set it")
        << QByteArray(R"({"x": 99999999999, "y": -99999999999, "width": -5})")
        << QByteArray(R"({"x": 99999999999, "y": -99999999999, "width": -5})");
}

void SettingsStoreTest::geometry_is_written_in_whole_pixels() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    Folder folder(file);
    SettingsStore store(folder.dir.path());
    // An unrelated setting is committed just to force a write of the whole record.
    store.set(nowstrip::COLOR_KEY, "#ff0000", true);
    const SettingsRecord saved = parsed(folder.text());
    const SettingsRecord wanted = parsed(written);
    for (const char* key : {"x", "y", "width"}) {
        QCOMPARE(saved[key], wanted[key]);
        // The JSON library treats 10 and 10.0 as equal, so the comparison above would pass for a
        // real; this checks the stored type.
        QVERIFY(saved[key].is_number_integer());
        // The record is what was written.
        QCOMPARE(store.record()[key], wanted[key]);
    }
}

void SettingsStoreTest::keys_keep_their_places() {
    Folder folder(R"({"mine": true, "x": 300, "font": "Arial"})");
    SettingsStore store(folder.dir.path());
    // Taken from the loaded record, defaults included, so the expected text need not list every
    // setting.
    const QByteArray loaded = QByteArray::fromStdString(nowstrip::to_json_text(store.record()));

    // A value changed stays where its key stood; a key set anew comes last; one erased goes.
    store.set(nowstrip::FONT_KEY, "DejaVu Sans", false);
    store.set(nowstrip::PLAYER_KEY, "org.example.Player", false);
    store.remember_geometry(QPoint(-20, 30), 640);
    store.save();
    QByteArray expected = loaded;
    // The "y" and "width" texts are the defaults, absent from the file above. The last replacement
    // acts on every closing brace, so it relies on the record having no nested object.
    expected.replace(R"("font": "Arial")", R"("font": "DejaVu Sans")")
        .replace(R"("x": 300)", R"("x": -20)")
        .replace(R"("y": 100)", R"("y": 30)")
        .replace(R"("width": 750)", R"("width": 640)")
        .replace("}", R"(, "player": "org.example.Player"})");
    QCOMPARE(folder.text(), expected);

    // Being last, the key goes together with the comma before it, and the erase is written without
    // a separate save.
    store.erase(nowstrip::PLAYER_KEY, true);
    expected.replace(R"(, "player": "org.example.Player")", "");
    QCOMPARE(folder.text(), expected);
}

void SettingsStoreTest::failed_save_is_tried_again_at_the_end() {
    Folder folder({});
    SettingsStore store(folder.dir.path());
    // A folder in the file's place makes the write fail. It is made after the store is built, so
    // loading still finds nothing there.
    QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("settings.json")));
    CategoryLog log("nowstrip.settings");

    store.set(nowstrip::ALWAYS_ON_TOP_KEY, true, true);
    QCOMPARE(store.failure(), QStringLiteral("settings.json is a folder"));

    // Still owed: the end writes it once it can.
    QVERIFY(QDir(folder.dir.path()).rmdir(QStringLiteral("settings.json")));
    // No width was marked as changed, so the empty point and zero width are not taken into the
    // record; only the owed setting causes the write.
    store.save_unsaved(QPoint(), 0);
    QCOMPARE(store.failure(), QString());
    QVERIFY(parsed(folder.text())["always_on_top"] == true);
}

void SettingsStoreTest::unusable_file_is_kept_before_it_is_replaced_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("kept");
    // Text that doesn't parse and valid JSON of the wrong kind are both copied aside; a readable
    // object is simply updated.
    QTest::newRow("malformed") << QByteArray("{oops") << true;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << true;
    QTest::newRow("usable") << QByteArray(R"({"x": 5})") << false;
}

void SettingsStoreTest::unusable_file_is_kept_before_it_is_replaced() {
    QFETCH(QByteArray, file);
    QFETCH(bool, kept);
    Folder folder(file);
    SettingsStore store(folder.dir.path());
    const QString backup = folder.file() + QStringLiteral(".bak");
    store.set(nowstrip::SCALE_KEY, 1.5, true);
    QCOMPARE(QFile::exists(backup), kept);
    if (!kept)
        return;
    QCOMPARE(read_all(backup), file);
    // Once only: the next save leaves the copy of what the user had.
    store.set(nowstrip::SCALE_KEY, 2.0, true);
    // A second copy would have replaced the user's text with the record saved at scale 1.5.
    QCOMPARE(read_all(backup), file);
    QCOMPARE(parsed(folder.text())["scale"].get<double>(), 2.0);
}

// The moc file is included below because the Q_OBJECT class is declared in this source file rather
// than a header; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(SettingsStoreTest)
#include "settings_store_test.moc"
