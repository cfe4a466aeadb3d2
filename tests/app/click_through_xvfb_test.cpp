// Click Through on the real program under a window manager that reparents (openbox, with a
// compositor): a click on the strip's text reaches another program's window beneath it, and a
// second start gives the strip the mouse back for the session.
#include "media_widget.h"
#include "real_program.h"
#include "required_tools.h"
#include "scripted_media_service.h"
#include "x_tools.h"

#include <QApplication>
#include <QLayout>
#include <QProcess>
#include <QtTest>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

const QByteArray PLAIN = R"({"x": 300, "y": 300, "always_on_top": true})";
const QByteArray CLICKS_PASS =
    R"({"x": 300, "y": 300, "always_on_top": true, "click_through": true})";

// Another program's window (desktop_helper) that reports the presses reaching it.
class Beneath {
public:
    ~Beneath() {
        process.kill();
        process.waitForFinished(5000);
    }
    bool start(const QRect& where) {
        process.start(QStringLiteral(DESKTOP_HELPER),
                      {QString::number(where.x()), QString::number(where.y()),
                       QString::number(where.width()), QString::number(where.height())});
        return process.waitForStarted() && QTest::qWaitFor([this] { return read(), ready; }, 20000);
    }
    QStringList presses() {
        read();
        return presses_;
    }

private:
    void read() {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).chopped(1);
            ready = ready || line.startsWith(QLatin1String("ready "));
            if (line.startsWith(QLatin1String("pressed ")))
                presses_ << line.mid(8);
        }
    }
    QProcess process;
    bool ready = false;
    QStringList presses_;
};

// Where the title row's text begins, from the window's corner: laid out by a twin of the strip
// on the same settings, as the program lays itself out.
QPoint title_text(const QByteArray& settings) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(settings);
    file.close();
    MediaWidget twin(dir.path(), std::make_shared<ScriptedMediaService>(false));
    twin.layout()->activate();
    const auto* title = twin.findChild<QWidget*>(QStringLiteral("title"));
    return title->mapTo(&twin, QPoint(5, title->height() / 2));
}

bool left_click(QPoint at) {
    // From elsewhere: a move to where the pointer already is never ends for --sync.
    return xdotool({"mousemove", "0", "0", "mousemove", "--sync", QString::number(at.x()),
                    QString::number(at.y()), "click", "1"});
}

} // namespace

class ClickThroughTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_click_on_the_text_data();
    void a_click_on_the_text();
};

void ClickThroughTest::a_click_on_the_text_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("from_menu");    // turned on from the strip's menu first
    QTest::addColumn<bool>("second_start"); // then the program started again
    QTest::addColumn<bool>("beneath");      // the click reaches the window beneath
    QTest::newRow("off: the strip takes it") << PLAIN << false << false << false;
    QTest::newRow("on: the window beneath gets it") << CLICKS_PASS << false << false << true;
    QTest::newRow("turned on in the menu") << PLAIN << true << false << true;
    QTest::newRow("on, then a second start: the strip takes it")
        << CLICKS_PASS << false << true << false;
    QTest::newRow("turned on in the menu, then a second start") << PLAIN << true << true << false;
}

void ClickThroughTest::a_click_on_the_text() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, from_menu);
    QFETCH(bool, second_start);
    QFETCH(bool, beneath);
    Beneath below;
    QVERIFY(below.start(QRect(100, 200, 1100, 500)));
    Program strip(settings);
    QVERIFY(strip.start());
    QTest::qWait(1000);
    const QRect where = strip.window_rect();
    if (from_menu) {
        // On the caption: the menu, Appearance, then its last entry.
        QVERIFY(
            xdotool({"mousemove", "0", "0", "mousemove", "--sync", QString::number(where.x() + 100),
                     QString::number(where.y() + 50), "click", "3"}));
        QTest::qWait(500);
        QVERIFY(
            xdotool({"key", "--delay", "100", "Down", "Down", "Down", "Right", "Up", "Return"}));
        QTRY_COMPARE(strip.saved().value("click_through", false), true);
        QTest::qWait(500);
    }
    if (second_start) {
        QCOMPARE(strip.start_again({}).first, 0);
        QTest::qWait(500);
    }

    const QPoint at = where.topLeft() + title_text(settings);
    QVERIFY(left_click(at));
    QTest::qWait(700);
    const QStringList expected{QStringLiteral("1 %1 %2").arg(at.x()).arg(at.y())};
    QCOMPARE(below.presses(), beneath ? expected : QStringList());
    // A second start lets the mouse in for this session only.
    QCOMPARE(strip.saved().value("click_through", false), settings == CLICKS_PASS || from_menu);
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (const int code = missing_tools_exit_code({"xdotool", "xwininfo"}))
        return code;
    ClickThroughTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "click_through_xvfb_test.moc"
