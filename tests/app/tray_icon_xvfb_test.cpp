// The real program's tray icon, as a desktop's panel meets it: a StatusNotifierWatcher of the
// test's own on a private session bus takes the icon's registration, and its menu is read and
// clicked over D-Bus (com.canonical.dbusmenu) as a panel does.
#include "private_bus.h"
#include "required_tools.h"
#include "x_tools.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace nowstrip::testing;

namespace {

// What a panel's host offers: it takes the items' registrations and says a host is there.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    // Always true, so an item that asks before registering finds a panel there.
    bool host_registered() const { return true; }
    int protocol_version() const { return 0; }
    QStringList items() const { return registered; }
    // In order of arrival. Nothing is removed when an icon goes away, so the last entry is the
    // newest icon, not necessarily a living one.
    QStringList registered;

public Q_SLOTS:
    // Kept as it was sent and used later as the bus name to call the item at.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
        registered.append(service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}
};

// A copy of the menu as it stood when it was read. The id is what a click sends back; later
// changes in the program show only in a new reading.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;

    // An entry without a label, such as a separator, gives an empty string, and so appears as ""
    // in labels().
    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    QStringList labels() const {
        QStringList all;
        for (const MenuNode& child : children)
            all.append(child.label());
        return all;
    }
    // Looks at direct children only and gives the first match, or null. The pointer leads into
    // this node's list, so it is good only until the tree is read anew.
    const MenuNode* child(const QString& text) const {
        for (const MenuNode& node : children)
            if (node.label() == text)
                return &node;
        return nullptr;
    }
};

// One (ia{sv}av) layout node of com.canonical.dbusmenu.
MenuNode read_node(const QDBusArgument& argument) {
    // The fields have to be taken in the order they were sent: id, properties, then the array of
    // children. Each child is a variant holding another node of the same shape, and an entry
    // without children has an empty array, which ends the recursion.
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(read_node(qvariant_cast<QDBusArgument>(child.variant())));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The test's events are served while it waits: the program's own calls to the watcher are
    // answered meanwhile.
    auto pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    // The call itself gives up after five seconds and then finishes with an error, so the sixth
    // second is only a backstop. An error and the empty message returned here both differ from
    // ReplyMessage, which is what callers test for.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 6000))
        return {};
    return pending.reply();
}

// A file that is missing or not valid JSON gives an empty object. Its values are undefined and
// equal nothing expected, so a retrying comparison reads the file again.
QJsonObject read_settings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The search succeeds only if a visible window of this class exists, so false is taken to mean
// hidden.
bool strip_shown() {
    return xdotool({"search", "--onlyvisible", "--class", "nowstrip"});
}

// The real program in a folder of its own, on the private bus.
struct Program {
    explicit Program(const QByteArray& settings_text) {
        // The program is copied into the folder where settings_file() lies, so each test has
        // settings of its own.
        const QString program = dir.filePath(QStringLiteral("nowstrip"));
        QFile::copy(QStringLiteral(NOWSTRIP_EXECUTABLE), program);
        QFile settings(settings_file());
        if (settings.open(QIODevice::WriteOnly))
            settings.write(settings_text);
        auto environment = QProcessEnvironment::systemEnvironment();
        // The tray of a plain X desktop, with no desktop's own platform theme in the way.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Returns without waiting for the program to be ready; the tests poll for its window or
        // its registration.
        process.start(program, {});
    }
    // For tests that do not quit the program, or that stop at a failed check. Waiting after the
    // kill keeps it from running on into the next test.
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString settings_file() const { return dir.filePath(QStringLiteral("settings.json")); }

    // Declared before the process and so destroyed after it: the folder outlasts the program
    // running from it.
    QTemporaryDir dir;
    QProcess process;
};

} // namespace

// One bus and one watcher serve all the tests, while each test starts a program of its own. The
// usual path is to wait for a registration, read the menu with read_menu, click an entry from that
// reading, then poll the settings file or the process for the effect.
class TrayIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void the_icon_is_there_only_when_asked_for_data();
    void the_icon_is_there_only_when_asked_for();
    void its_menu_is_a_way_back_to_a_hidden_strip();
    void the_strip_menu_turns_it_on_and_off();
    void its_menu_turns_click_through_off();
    void its_quit_saves_a_slider_step();

private:
    // The layout of the icon's menu as a panel reads it when it opens the menu.
    bool read_menu(MenuNode& root);
    bool click(const MenuNode& node);

    PrivateBus bus;
    Watcher watcher;
    // Set by a successful read_menu and used by click, so a menu must be read before anything in
    // it is clicked.
    QString menu_path;
};

// The icon's pictures as the item hands them to a panel, by size: the box of their opaque pixels.
QMap<int, QRect> icon_pictures(const QString& item) {
    // The property is an array of width, height and pixel bytes, one element for each size on
    // offer. A failed call gives an empty map, in which the caller then misses every size.
    const QDBusMessage reply =
        call(item, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")});
    QMap<int, QRect> pictures;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return pictures;
    // The const matters: on a non-const QDBusArgument, beginStructure would be the overload that
    // writes.
    const auto images = qvariant_cast<QDBusArgument>(
        qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant());
    images.beginArray();
    while (!images.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray argb;
        images.beginStructure();
        images >> width >> height >> argb;
        images.endStructure();
        // Four bytes a pixel, so a 22 x 22 picture must bring 1936. Any other length would make
        // the loop below read wrong pixels or past the end.
        if (width != height || argb.size() != width * height * 4)
            continue;
        QRect ink;
        // Alpha is the first of a pixel's four bytes: for (3, 2) in a 16 pixel picture that is
        // byte (2 * 16 + 3) * 4 = 140. The cast is needed because a signed char would never exceed
        // 128. The box grows by each pixel more than half opaque, and stays empty if there are
        // none.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (static_cast<unsigned char>(argb[(y * width + x) * 4]) > 128)
                    ink |= QRect(x, y, 1, 1);
        pictures.insert(width, ink);
    }
    images.endArray();
    return pictures;
}

void TrayIconTest::initTestCase() {
    // The bus has to run before sessionBus() is first asked for, as Qt connects then and keeps
    // that connection.
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    QDBusConnection connection = QDBusConnection::sessionBus();
    // The object is registered before the name: a program that sees the name can call the watcher
    // at once.
    QVERIFY(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                      QDBusConnection::ExportScriptableSlots |
                                          QDBusConnection::ExportAllProperties));
    QVERIFY(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
}

void TrayIconTest::init() {
    // Drops the icons of earlier tests, so that a count of one, and the last entry, mean this
    // test's program.
    watcher.registered.clear();
}

bool TrayIconTest::read_menu(MenuNode& root) {
    if (watcher.registered.isEmpty())
        return false;
    // The newest registration, in case an icon was switched off and on again.
    const QString item = watcher.registered.constLast();
    const QDBusMessage menu =
        call(item, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
    if (menu.type() != QDBusMessage::ReplyMessage)
        return false;
    const QString path = qvariant_cast<QDBusObjectPath>(
                             qvariant_cast<QDBusVariant>(menu.arguments().value(0)).variant())
                             .path();
    const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
    // Entry 0 is the root. A panel announces the menu in this way before showing it, which lets
    // the program bring it up to date; the reply is not needed.
    call(item, path, dbusmenu, QStringLiteral("AboutToShow"), {0});
    // From the root, to any depth (-1), with all properties (the empty list). The reply holds a
    // revision number and then the root node, hence the two arguments.
    const QDBusMessage layout =
        call(item, path, dbusmenu, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2)
        return false;
    // Replaces the caller's tree, so pointers that child() gave into the old one must not be used
    // afterwards.
    root = read_node(qvariant_cast<QDBusArgument>(layout.arguments().at(1)));
    menu_path = path;
    return true;
}

bool TrayIconTest::click(const MenuNode& node) {
    // The event takes the entry's id, its kind, a variant of data and a timestamp. The last must
    // be 0u: a plain 0 would be sent as a signed integer and not fit the method's signature. A
    // reply shows that the event was taken, not that its effect is complete, so the tests poll for
    // that.
    const QDBusMessage reply =
        call(watcher.registered.constLast(), menu_path, QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("Event"),
             {node.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TrayIconTest::the_icon_is_there_only_when_asked_for_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("icon");
    // No tray_icon key at all: the icon must be off unless it is asked for.
    QTest::newRow("default") << QByteArray(R"({"x": 300, "y": 200})") << false;
    QTest::newRow("off") << QByteArray(R"({"x": 300, "y": 200, "tray_icon": false})") << false;
    QTest::newRow("on") << QByteArray(R"({"x": 300, "y": 200, "tray_icon": true})") << true;
}

void TrayIconTest::the_icon_is_there_only_when_asked_for() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, icon);
    Program strip(settings);
    QTRY_VERIFY_WITH_TIMEOUT(strip_shown(), 20000);
    if (icon) {
        QTRY_COMPARE_WITH_TIMEOUT(watcher.registered.size(), 1, 10000);
        MenuNode root;
        QVERIFY(read_menu(root));
        // The empty label is the separator above Quit.
        QCOMPARE(root.labels(), (QStringList{"Show", "Player", "Hide When Nothing Plays",
                                             "Click Through", "", "Quit"}));
        // The picture a panel draws: square, and filling the slot at each usual size.
        const QMap<int, QRect> drawn = icon_pictures(watcher.registered.constLast());
        for (const int size : {16, 22, 24, 32}) {
            QVERIFY2(drawn.contains(size),
                     qPrintable(QStringLiteral("no %1 px picture").arg(size)));
            const QRect ink = drawn.value(size);
            // One row and one column may be missing or too faint: at 22 pixels the box must be at
            // least 21 x 21.
            QVERIFY2(ink.width() >= size - 1 && ink.height() >= size - 1,
                     qPrintable(QStringLiteral("%1 px: drawn %2 x %3")
                                    .arg(size)
                                    .arg(ink.width())
                                    .arg(ink.height())));
        }
    } else {
        // An absence cannot be polled for, so a late registration gets three seconds to arrive.
        // The wait runs the event loop, without which the watcher could not receive one.
        QTest::qWait(3000);
        QCOMPARE(watcher.registered, QStringList());
    }
}

void TrayIconTest::its_menu_is_a_way_back_to_a_hidden_strip() {
    Program strip(R"({"x": 300, "y": 200, "tray_icon": true, "hide_when_idle": true})");
    QTRY_COMPARE_WITH_TIMEOUT(watcher.registered.size(), 1, 20000);
    // Nothing plays on this bus: the strip hides after its five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!strip_shown(), 15000);

    MenuNode root;
    QVERIFY(read_menu(root));
    const MenuNode* players = root.child(QStringLiteral("Player"));
    QVERIFY(players);
    // The private bus has no players, so only the automatic choice is listed.
    QCOMPARE(players->labels(), QStringList{"Automatic"});
    const MenuNode* hide = root.child(QStringLiteral("Hide When Nothing Plays"));
    QVERIFY(hide);
    QCOMPARE(hide->properties.value(QStringLiteral("toggle-type")).toString(), "checkmark");
    QCOMPARE(hide->properties.value(QStringLiteral("toggle-state")).toInt(), 1);

    QVERIFY(click(*root.child(QStringLiteral("Show"))));
    QTRY_VERIFY_WITH_TIMEOUT(strip_shown(), 5000);

    // Read anew, since showing the strip may have changed the menu since the last reading.
    QVERIFY(read_menu(root));
    QVERIFY(click(*root.child(QStringLiteral("Hide When Nothing Plays"))));
    QTRY_COMPARE(read_settings(strip.settings_file()).value("hide_when_idle"), QJsonValue(false));
    // The state in the old tree is still 1; only a new reading can show that the mark has gone.
    QVERIFY(read_menu(root));
    QCOMPARE(root.child(QStringLiteral("Hide When Nothing Plays"))
                 ->properties.value(QStringLiteral("toggle-state"))
                 .toInt(),
             0);

    QVERIFY(click(*root.child(QStringLiteral("Quit"))));
    // Waited for with the test's events served: the program may still call the watcher.
    QTRY_COMPARE_WITH_TIMEOUT(strip.process.state(), QProcess::NotRunning, 5000);
    // The program has to end by itself: a crash on the way out would also stop the process, but
    // not as a normal exit.
    QCOMPARE(strip.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(strip.process.exitCode(), 0);
}

void TrayIconTest::the_strip_menu_turns_it_on_and_off() {
    Program strip(R"({"x": 300, "y": 200})");
    QTRY_VERIFY_WITH_TIMEOUT(strip_shown(), 20000);
    QTest::qWait(1000);
    // From the menu on the caption: Appearance, then its fifth entry.
    const auto toggle = [] {
        // From elsewhere: a move to where the pointer already is never ends for --sync.
        return xdotool(
                   {"mousemove", "0", "0", "mousemove", "--sync", "400", "250", "click", "3"}) &&
               xdotool({"key", "--delay", "100", "Down", "Down", "Down", "Right", "Down", "Down",
                        "Down", "Down", "Return"});
    };
    // The click at (400, 250) is 100 pixels right of and 50 below the strip's corner at (300,
    // 200). Three Downs reach Appearance, Right opens it on its first entry, and four more Downs
    // reach the fifth.
    QVERIFY(toggle());
    QTRY_COMPARE_WITH_TIMEOUT(watcher.registered.size(), 1, 10000);
    QCOMPARE(read_settings(strip.settings_file()).value("tray_icon"), QJsonValue(true));
    // Kept for the check below, which asks the bus about this very icon.
    const QString item = watcher.registered.constLast();

    QVERIFY(toggle());
    // The watcher's list keeps the entry after the icon has gone, so the bus is asked whether the
    // item's name still has an owner.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDBusConnection::sessionBus().interface()->isServiceRegistered(item).value(), 10000);
    QCOMPARE(read_settings(strip.settings_file()).value("tray_icon"), QJsonValue(false));
}

// A strip that lets every click through has no menu of its own: the tray's is the way back.
void TrayIconTest::its_menu_turns_click_through_off() {
    Program strip(R"({"x": 300, "y": 200, "tray_icon": true, "click_through": true})");
    QTRY_COMPARE_WITH_TIMEOUT(watcher.registered.size(), 1, 20000);
    MenuNode root;
    QVERIFY(read_menu(root));
    const MenuNode* entry = root.child(QStringLiteral("Click Through"));
    QVERIFY(entry);
    QCOMPARE(entry->properties.value(QStringLiteral("toggle-state")).toInt(), 1);

    QVERIFY(click(*entry));
    QTRY_COMPARE(read_settings(strip.settings_file()).value("click_through"), QJsonValue(false));
    // The entry pointer leads into the tree this call replaces, so the entry is looked up again
    // below.
    QVERIFY(read_menu(root));
    QCOMPARE(root.child(QStringLiteral("Click Through"))
                 ->properties.value(QStringLiteral("toggle-state"))
                 .toInt(),
             0);
}

void TrayIconTest::its_quit_saves_a_slider_step() {
    Program strip(R"({"x": 300, "y": 200, "tray_icon": true})");
    QTRY_COMPARE_WITH_TIMEOUT(watcher.registered.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(strip_shown(), 20000);
    QTest::qWait(500);
    // Opacity, from 1.00 one step down; the step is saved half a second after it, or before the
    // strip ends.
    QVERIFY(xdotool({"mousemove", "0", "0", "mousemove", "--sync", "400", "250", "click", "3"}));
    // The menu needs time to open, or the first keys would go elsewhere and the count of Downs
    // would be off.
    QTest::qWait(500);
    // Three Downs reach Appearance, Right opens it on the opacity slider, and Left takes that from
    // 1.00 to 0.99.
    QVERIFY(xdotool({"key", "--delay", "50", "Down", "Down", "Down", "Right", "Left"}));
    // A wait before this would let the half-second save happen first, and the test would no longer
    // reach the saving at the end.
    MenuNode root;
    QVERIFY(read_menu(root));
    QVERIFY(click(*root.child(QStringLiteral("Quit"))));
    QTRY_COMPARE_WITH_TIMEOUT(strip.process.state(), QProcess::NotRunning, 5000);
    QCOMPARE(strip.process.exitCode(), 0);
    // Read once, without retrying: the program has ended, so nothing more will be written.
    QCOMPARE(read_settings(strip.settings_file()).value("opacity"), QJsonValue(0.99));
}

int main(int argc, char* argv[]) {
    // No window of the test's own is needed, only an event loop for D-Bus and the waits, so a
    // QCoreApplication is enough.
    QCoreApplication app(argc, argv);
    if (const int code = missing_tools_exit_code({"dbus-daemon", "xdotool"}))
        return code;
    TrayIconTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tray_icon_xvfb_test.moc"
