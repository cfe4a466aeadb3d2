#include "json_text.h"
#include "settings_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using nowstrip::SettingsRecord;

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString written_form(const SettingsRecord& record) {
    return QString::fromStdString(nowstrip::to_json_text(record));
}

const QString DEFAULTS = written_form(nowstrip::DEFAULT_SETTINGS);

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
    void readers_fall_back_data();
    void readers_fall_back();
};

void TestSettingsFile::load_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("unusable");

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
    QTest::newRow("number out of range") << QByteArray("{\"x\": 1e400}") << DEFAULTS << true;
    QTest::newRow("invalid UTF-8") << QByteArray("{\"font\": \"\xC3\x28\"}") << DEFAULTS << true;
    QTest::newRow("empty object") << QByteArray("{}") << DEFAULTS << false;
    QTest::newRow("keys in another order")
        << QByteArray(R"({"always_on_top": true, "font": "Arial", "x": 5, "width": 900})")
        << with(R"("x": 100)", R"("x": 5)")
               .replace(QLatin1String(R"("width": 750)"), QLatin1String(R"("width": 900)"))
               .replace(QLatin1String(R"("font": "Segoe UI")"), QLatin1String(R"("font": "Arial")"))
               .replace(QLatin1String("false}"), QLatin1String("true}"))
        << false;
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
    QTest::newRow("values of another type are kept")
        << QByteArray(R"({"x": "left", "scale": null, "always_on_top": 1})")
        << with(R"("x": 100)", R"("x": "left")")
               .replace(QLatin1String(R"("scale": 1.0)"), QLatin1String(R"("scale": null)"))
               .replace(QLatin1String("false}"), QLatin1String("1}"))
        << false;
    QTest::newRow("any whitespace and line breaks")
        << QByteArray("\n{\n\t\"x\" :\r\n -20 ,\"y\":-30\n}\n")
        << with(R"("x": 100, "y": 100)", R"("x": -20, "y": -30)") << false;
    QTest::newRow("NUL and garbage after the object")
        << QByteArray("{\"x\": 5}\0garbage", 16) << DEFAULTS << true;
    QTest::newRow("NUL after the object") << QByteArray("{\"x\": 5}\0", 9) << DEFAULTS << true;
    QTest::newRow("form feed after the object") << QByteArray("{\"x\": 5}\f") << DEFAULTS << true;
    QTest::newRow("no-break space after the object")
        << QByteArray("{\"x\": 5}\xC2\xA0") << DEFAULTS << true;
    QTest::newRow("JSON whitespace after the object")
        << QByteArray("{\"x\": 5} \t\r\n") << with(R"("x": 100)", R"("x": 5)") << false;
    QTest::newRow("lone surrogate")
        << QByteArray(R"({"font": "\ud800"})") << with(R"("Segoe UI")", R"("\ud800")") << false;
    QTest::newRow("lone surrogates in capitals, low before high")
        << QByteArray(R"({"font": "a\uDC00\uD800b"})")
        << with(R"("Segoe UI")", R"("a\udc00\ud800b")") << false;
    QTest::newRow("lone surrogate before a pair")
        << QByteArray(R"({"font": "\ud800\ud83c\udfb5"})")
        << with(R"("Segoe UI")", R"("\ud800\ud83c\udfb5")") << false;
    QTest::newRow("lone surrogates in a further key and its array")
        << QByteArray(R"({"k\udfff": ["\ud800", "\\ud800"]})")
        << with("false}", R"(false, "k\udfff": ["\ud800", "\\ud800"]})") << false;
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
    write_all(path, file);
    const auto loaded = nowstrip::read_settings_file(path);
    QCOMPARE(written_form(loaded.record), record);
    QCOMPARE(loaded.file_unusable, unusable);
    // what is written reads back to the very same bytes
    const auto again = nowstrip::parse_settings(record.toStdString());
    QVERIFY(!again.file_unusable);
    QCOMPARE(written_form(again.record), record);
}

void TestSettingsFile::missing_file_gives_defaults() {
    QTemporaryDir dir;
    const auto loaded = nowstrip::read_settings_file(dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(loaded.record == nowstrip::DEFAULT_SETTINGS);
    QVERIFY(!loaded.file_unusable);
    // a folder where the file should be is not a settings file
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
    QVERIFY(
        nowstrip::read_settings_file(dir.filePath(QStringLiteral("folder.json"))).file_unusable);
}

void TestSettingsFile::deep_nesting_is_refused() {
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
    write_all(path, broken);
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
    const bool written = nowstrip::write_settings_file(path, big);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    QVERIFY(!written);
    QCOMPARE(read_all(path), before);
    const QStringList left_over = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(left_over, QStringList{QStringLiteral("settings.json")});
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
    QTest::newRow("reals for whole numbers")
        << QByteArray(R"({"x": 300.9, "width": 640.5})") << 300 << 640 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("beyond the toolkit's range")
        << QByteArray(R"({"x": -99999999999999999999, "width": 18446744073709551615})") << -16777215
        << 16777215 << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("scale zero, negative, huge")
        << QByteArray(R"({"scale": 0, "artist_scale": -1, "title_scale": 1e9})") << 100 << 750
        << 1.0 << 1.0 << "#ffffff"
        << "Segoe UI" << false;
    QTest::newRow("not a colour") << QByteArray(R"({"color": "#fff; } QWidget { x"})") << 100 << 750
                                  << 1.0 << 1.0 << "#ffffff"
                                  << "Segoe UI" << false;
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
