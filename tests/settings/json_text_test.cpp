/*
 * Fixes the exact text that settings are written as: reals, strings, nested structures and the
 * default record. The tables give a value and its expected text; the tests write the value,
 * compare the text, and for finite reals and strings parse it again to see that the value
 * survives. Structures are given as compact JSON, parsed first and then written, so spacing and
 * member order show in the result.
 */
#include "json_text.h"

#include <QTest>

#include <cmath>
#include <limits>

using nowstrip::SettingsRecord;

class TestJsonText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reals_data();
    void reals();
    void texts_data();
    void texts();
    void structures_data();
    void structures();
    void default_record_is_one_exact_line();
};

void TestJsonText::reals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1.0 << "1.0";
    QTest::newRow("hundredths") << 0.57 << "0.57";
    QTest::newRow("slider 115") << 115 / 100.0 << "1.15";
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("1e-05") << 1e-05 << "1e-05";
    // The switch to an exponent lies between 0.0001 and 1e-05 at the small end, and between 1e15
    // and 1e16 at the large end. Whole reals written in plain digits keep a ".0", which makes them
    // read back as reals.
    QTest::newRow("0.0001 stays positional") << 0.0001 << "0.0001";
    QTest::newRow("1e15 stays positional") << 1e15 << "1000000000000000.0";
    QTest::newRow("1e16") << 1e16 << "1e+16";
    QTest::newRow("fifteen digits and a fraction") << 123456789012345.6 << "123456789012345.6";
    QTest::newRow("smallest subnormal") << 5e-324 << "5e-324";
    QTest::newRow("largest") << 1.7976931348623157e308 << "1.7976931348623157e+308";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative, small") << -2.5e-07 << "-2.5e-07";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative whole real") << -3.0 << "-3.0";
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "null";
}

void TestJsonText::reals() {
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::string written = nowstrip::format_real(value);
    QCOMPARE(QString::fromStdString(written), text);
    // Infinity is written as null, which holds no number to read back.
    if (std::isfinite(value)) {
        // what is written reads back as the very same double
        const double back = SettingsRecord::parse(written).get<double>();
        // Compared on its own because -0.0 == 0.0: a lost minus sign would get past a comparison
        // of the values.
        QCOMPARE(std::signbit(back), std::signbit(value));
        QCOMPARE(back, value);
    }
}

void TestJsonText::texts_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << "a\"b"
                           << R"("a\"b")";
    QTest::newRow("backslash") << "a\\b"
                               << R"("a\\b")";
    QTest::newRow("slash is kept") << "a/b"
                                   << R"("a/b")";
    QTest::newRow("short escapes") << "\n\r\t\b\f"
                                   << R"("\n\r\t\b\f")";
    // Built from a QChar because a C string would end at the NUL and give an empty text.
    QTest::newRow("U+0000") << QString(QChar(0)) << R"("\u0000")";
    QTest::newRow("U+001F") << QString(QChar(0x1F)) << R"("\u001f")";
    QTest::newRow("U+007F") << QString(QChar(0x7F)) << R"("\u007f")";
    QTest::newRow("e acute") << QString::fromUtf8("Caf\u00e9") << R"("Caf\u00e9")";
    QTest::newRow("U+2028") << QString(QChar(0x2028)) << R"("\u2028")";
    QTest::newRow("CJK") << QString::fromUtf8("\u6e2c") << R"("\u6e2c")";
    // U+1F3B5 lies above U+FFFF and takes two escapes: less 0x10000 it is 0xF3B5, whose upper ten
    // bits, 0x3C, give d83c and whose lower ten, 0x3B5, give dfb5.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001F3B5") << R"("\ud83c\udfb5")";
    QTest::newRow("plain ASCII") << "Segoe UI"
                                 << R"("Segoe UI")";
}

void TestJsonText::texts() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    const SettingsRecord record = value.toStdString();
    const std::string written = nowstrip::to_json_text(record);
    QCOMPARE(QString::fromStdString(written), text);
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as less than 0x80.
    for (const char c : written)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the file is pure ASCII");
    QVERIFY(SettingsRecord::parse(written) == record);
}

void TestJsonText::structures_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty object") << "{}"
                                  << "{}";
    QTest::newRow("empty array") << "[]"
                                 << "[]";
    QTest::newRow("nested")
        << R"({"a":[1,[2,{}],{"b":null,"c":[]}],"d":{"e":true,"f":false}})"
        << R"({"a": [1, [2, {}], {"b": null, "c": []}], "d": {"e": true, "f": false}})";
    QTest::newRow("member order kept") << R"({"z":1,"a":2,"m":3})"
                                       << R"({"z": 1, "a": 2, "m": 3})";
    // 18446744073709551615 is the largest unsigned 64-bit number; a detour through double would
    // round it up to 18446744073709551616.
    QTest::newRow("whole numbers stay whole")
        << R"([2,-7,0,18446744073709551615,-9223372036854775808])"
        << R"([2, -7, 0, 18446744073709551615, -9223372036854775808])";
    // 1e2 is a real by its exponent, so it comes back as 100.0 and not as 100.
    QTest::newRow("reals stay reals") << "[2.0,1e2,-0.0]"
                                      << "[2.0, 100.0, -0.0]";
}

void TestJsonText::structures() {
    QFETCH(QString, json);
    QFETCH(QString, text);
    const auto record = SettingsRecord::parse(json.toStdString());
    QCOMPARE(QString::fromStdString(nowstrip::to_json_text(record)), text);
}

void TestJsonText::default_record_is_one_exact_line() {
    // Spelled out in full, so a changed default, member order or separator fails here.
    QCOMPARE(QString::fromStdString(nowstrip::to_json_text(nowstrip::DEFAULT_SETTINGS)),
             QStringLiteral(R"({"x": 100, "y": 100, "width": 750, "height": 180, "scale": 1.0, )"
                            R"("artist_scale": 1.0, "title_scale": 1.0, "opacity": 1.0, )"
                            R"("color": "#ffffff", "font": "Segoe UI", "always_on_top": false})"));
}

QTEST_APPLESS_MAIN(TestJsonText)
#include "json_text_test.moc"
