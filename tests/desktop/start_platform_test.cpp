/*
 * Tests the choice of Qt platform made before the application starts. The rule itself is tried on
 * made-up environments through a lookup function, without touching the real one. The second test
 * runs the step that writes QT_QPA_PLATFORM into the process environment, and puts the old values
 * back afterwards.
 */
#include "start_platform.h"

#include <QMap>
#include <QTest>

using Environment = QMap<QByteArray, QByteArray>;
// Qt Test needs the map known as a metatype to carry it in a data column.
Q_DECLARE_METATYPE(Environment)

class StartPlatformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void applied_before_start_data();
    void applied_before_start();
};

void StartPlatformTest::choice_data() {
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QByteArray>("forced");

    // An empty result means that nothing is forced and Qt chooses for itself.
    const QByteArray none;
    QTest::newRow("X11 session") << Environment{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}
                                 << none;
    QTest::newRow("Wayland with XWayland")
        << Environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}} << QByteArray("xcb");
    // The session type alone is enough to count as Wayland, even with no WAYLAND_DISPLAY.
    QTest::newRow("Wayland by session type only, with XWayland")
        << Environment{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}} << QByteArray("xcb");
    QTest::newRow("Wayland without XWayland")
        << Environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}} << none;
    // An empty DISPLAY counts as none: there is no X server to reach, so xcb must not be forced.
    QTest::newRow("Wayland, empty DISPLAY")
        << Environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}} << none;
    QTest::newRow("user chose wayland") << Environment{{"WAYLAND_DISPLAY", "wayland-0"},
                                                       {"DISPLAY", ":0"},
                                                       {"QT_QPA_PLATFORM", "wayland"}}
                                        << none;
    QTest::newRow("user chose offscreen") << Environment{{"WAYLAND_DISPLAY", "wayland-0"},
                                                         {"DISPLAY", ":0"},
                                                         {"QT_QPA_PLATFORM", "offscreen"}}
                                          << none;
    QTest::newRow("empty QT_QPA_PLATFORM is no choice")
        << Environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}
        << QByteArray("xcb");
    QTest::newRow("no display at all") << Environment{} << none;
}

void StartPlatformTest::choice() {
    QFETCH(Environment, environment);
    QFETCH(QByteArray, forced);
    // A name not in the map gives an empty value, so the rule sees unset and empty variables
    // alike.
    const auto lookup = [&](const char* name) {
        return environment.value(QByteArray(name));
    };
    QCOMPARE(nowstrip::platform_to_force(lookup), forced);
}

void StartPlatformTest::applied_before_start_data() {
    QTest::addColumn<QByteArray>("wayland_display");
    QTest::addColumn<QByteArray>("user_choice");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("Wayland session gets X")
        << QByteArray("wayland-0") << QByteArray() << QByteArray("xcb");
    QTest::newRow("user's choice kept")
        << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("X11 session untouched") << QByteArray() << QByteArray() << QByteArray();
}

void StartPlatformTest::applied_before_start() {
    QFETCH(QByteArray, wayland_display);
    QFETCH(QByteArray, user_choice);
    QFETCH(QByteArray, expected);

    const char* const names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY",
                                 "XDG_SESSION_TYPE"};
    QMap<QByteArray, QByteArray> saved;
    for (const char* name : names)
        saved[name] = qgetenv(name);
    // An empty value means unset, both for the rows and when the saved values are put back.
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };

    set("QT_QPA_PLATFORM", user_choice);
    set("WAYLAND_DISPLAY", wayland_display);
    set("XDG_SESSION_TYPE", {});
    set("DISPLAY", ":0");
    // DISPLAY is fixed and the session type removed above, so the row's two values decide the
    // outcome, whatever session the test runs in.
    nowstrip::choose_start_platform();
    const QByteArray result = qgetenv("QT_QPA_PLATFORM");
    // qgetenv returns an empty value for an unset variable and for an empty one; this tells them
    // apart, since an untouched session must not gain an empty variable.
    const bool was_set = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");

    // Restored before the comparisons, because a failed QCOMPARE returns at once and would leave
    // the changed values to later rows.
    for (const char* name : names)
        set(name, saved[name]);
    QCOMPARE(result, expected);
    QCOMPARE(was_set, !expected.isEmpty());
}

// No GUI application is created, so the tests need no display and changing the platform variable
// does not affect the test program itself.
QTEST_GUILESS_MAIN(StartPlatformTest)
#include "start_platform_test.moc"
