// What a person sees when the strip starts on a desktop with a window manager and a compositor:
// the real program from a fresh folder, its players on a private bus, read back from the screen.
// Each case is started several times, since a fault that depends on timing comes and goes.
#include "marquee_label.h"
#include "private_bus.h"
#include "real_program.h"
#include "required_tools.h"
#include "strip_style.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

#include <algorithm>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

constexpr int STARTS = 3;
// The rows' text is light; the shadow and whatever lies beneath the strip here are dark.
constexpr int INK = 170;
// A row's ink may fall short of its measured advance by the last letter's side bearing and
// spacing, at scale 1.
constexpr int SLACK = 6;

const QString HEBREW =
    QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");
const QString LONG_TITLE =
    QStringLiteral("A title far too long for the strip, which has to scroll sideways to be read");

enum class Then { nothing, restyle, track_change };

struct Player {
    QString status; // empty: no player at all
    QString artist;
    QString title;
};

bool bright(QRgb pixel) {
    return qRed(pixel) > INK && qGreen(pixel) > INK && qBlue(pixel) > INK;
}

// The strip as the X server shows it, composited.
QImage screenshot(const QRect& rect) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage();
}

// The divider: the column with the longest run of light pixels.
int divider_column(const QImage& image) {
    int best = -1;
    int best_run = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = bright(image.pixel(x, y)) ? run + 1 : 0;
            if (run > best_run) {
                best_run = run;
                best = x;
            }
        }
    }
    return best_run >= 40 ? best : -1;
}

// The horizontal extent of the light pixels of each band of lines right of `from`, top to bottom.
QList<std::pair<int, int>> ink_rows(const QImage& image, int from) {
    QList<std::pair<int, int>> bands;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = from; x < image.width(); ++x) {
            if (bright(image.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            inside = false;
            continue;
        }
        if (!inside)
            bands.append({left, right});
        inside = true;
        bands.last() = {std::min(bands.last().first, left), std::max(bands.last().second, right)};
    }
    return bands;
}

// What tesseract reads in the picture, light text on dark, word by word.
QStringList read_words(const QImage& image, const QString& folder) {
    const QString file = folder + QStringLiteral("/ocr.png");
    QImage big = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    big.invertPixels();
    if (!big.save(file))
        return {};
    return QString::fromUtf8(tool_output(QStringLiteral("tesseract"), {file, "-", "--psm", "11"}))
        .simplified()
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The reader took the whole word, give or take one letter it mistook for another ("Irio").
bool read_as(const QStringList& words, const QString& wanted) {
    static const QRegularExpression MARKS(QStringLiteral("[^\\w]"));
    const QString word = QString(wanted).remove(MARKS);
    for (QString read : words) {
        read.remove(MARKS);
        if (read.size() != word.size())
            continue;
        int wrong = 0;
        for (qsizetype i = 0; i < word.size(); ++i)
            wrong += read[i].toLower() != word[i].toLower() ? 1 : 0;
        if (wrong <= 1)
            return true;
    }
    return false;
}

// How wide the program draws this text in a row, measured by the row itself.
int text_width(const QString& text, bool bold, const nlohmann::json& settings) {
    SettingsRecord record = settings;
    MarqueeLabel row(bold);
    row.set_content(text, setting_text(record, "font"),
                    bold ? title_size(record) : artist_size(record));
    return row.shown_width();
}

QByteArray settings_text(double scale) {
    return QByteArray("{\"x\": 200, \"y\": 300, \"scale\": ") + QByteArray::number(scale) + "}";
}

} // namespace

Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(Player)

class FirstLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shows_the_whole_text_data();
    void shows_the_whole_text();
    void play_label_moves_nothing_else_and_no_task_button();
    void a_wrong_command_line_starts_nothing_data();
    void a_wrong_command_line_starts_nothing();

private:
    PrivateBus bus;
};

void FirstLookTest::initTestCase() {
    if (const int code =
            missing_tools_exit_code({"dbus-daemon", "tesseract", "xdotool", "xwininfo"}))
        std::exit(code);
    QVERIFY2(bus.start(), qPrintable(bus.error()));
}

void FirstLookTest::shows_the_whole_text_data() {
    QTest::addColumn<Player>("player");
    QTest::addColumn<double>("scale");
    QTest::addColumn<Then>("then");
    const Player none{{}, QStringLiteral("Desktop"), QStringLiteral("Waiting...")};
    const Player paused{QStringLiteral("Paused"), QStringLiteral("Moon Trio"),
                        QStringLiteral("The Quiet Hour")};
    const Player playing{QStringLiteral("Playing"), QStringLiteral("Moon Trio"),
                         QStringLiteral("The Quiet Hour")};
    QTest::newRow("nothing playing") << none << 1.0 << Then::nothing;
    QTest::newRow("a paused player") << paused << 1.0 << Then::nothing;
    QTest::newRow("a playing player") << playing << 1.0 << Then::nothing;
    QTest::newRow("a long title, scrolling")
        << Player{QStringLiteral("Playing"), QStringLiteral("Moon Trio"), LONG_TITLE} << 1.0
        << Then::nothing;
    QTest::newRow("right-to-left text")
        << Player{QStringLiteral("Playing"), HEBREW, HEBREW} << 1.0 << Then::nothing;
    QTest::newRow("Global Scale 2x") << paused << 2.0 << Then::nothing;
    QTest::newRow("after a restyle") << paused << 1.0 << Then::restyle;
    QTest::newRow("after a track change") << playing << 1.0 << Then::track_change;
}

void FirstLookTest::shows_the_whole_text() {
    QFETCH(Player, player);
    QFETCH(double, scale);
    QFETCH(Then, then);
    for (int start = 1; start <= STARTS; ++start) {
        const QString at = QStringLiteral("start %1: ").arg(start);
        ChildProcess fake;
        if (!player.status.isEmpty())
            QVERIFY(fake.start(QStringLiteral(FAKE_PLAYER),
                               {"--name", "org.mpris.MediaPlayer2.look", "--status", player.status,
                                "--artist", player.artist, "--title", player.title},
                               "ready"));
        Program strip(settings_text(scale));
        QVERIFY(strip.start());
        QString artist = player.artist;
        QString title = player.title;
        // What a user sees once the strip has settled, not while it draws its first frame.
        QTest::qWait(1500);
        if (then == Then::restyle) {
            const QRect rect = strip.window_rect();
            // The caption, then Layout, Global Scale, one page up, and the menus closed.
            QVERIFY(xdotool({"mousemove", "0", "0", "mousemove", "--sync",
                             QString::number(rect.x() + 100), QString::number(rect.y() + 50)}));
            QVERIFY(xdotool({"click", "3"}));
            QTest::qWait(500);
            QVERIFY(xdotool(
                {"key", "--delay", "150", "Down", "Right", "Down", "Prior", "Escape", "Escape"}));
            QTRY_VERIFY_WITH_TIMEOUT(strip.saved().value("scale", 1.0) > 1.0, 5000);
            QTest::qWait(500);
        }
        if (then == Then::track_change) {
            title = QStringLiteral("Second Song");
            fake.process.write("title Second Song\n");
            QTest::qWait(1500);
        }

        const nlohmann::json settings = strip.saved();
        const QRect rect = strip.window_rect();
        const QImage image = screenshot(rect);
        const int divider = divider_column(image);
        QVERIFY2(divider > 0, qPrintable(at + "no divider on screen"));
        const auto rows = ink_rows(image, divider + 4);
        if (rows.size() != 2)
            image.save(strip.dir.filePath(QStringLiteral("shot.png")));
        QVERIFY2(rows.size() == 2,
                 qPrintable(at + QStringLiteral("%1 rows of text on screen").arg(rows.size())));
        // The end of the row: the window's margin, less a little for the letters' own margins.
        const int row_end = rect.width() - 20 - SLACK;
        const std::pair<QString, bool> texts[] = {{artist, false}, {title, true}};
        QStringList to_read;
        for (int i = 0; i < 2; ++i) {
            const int width = text_width(texts[i].first, texts[i].second, settings);
            const int wanted = std::min(width, row_end - rows[i].first);
            const int seen = rows[i].second - rows[i].first + 1;
            QVERIFY2(seen >= wanted - SLACK * scale,
                     qPrintable(at + QStringLiteral("\"%1\" drawn %2 px wide of %3")
                                         .arg(texts[i].first)
                                         .arg(seen)
                                         .arg(wanted)));
            // A row that scrolls shows only part of its words.
            if (width == wanted && texts[i].first != HEBREW)
                to_read += texts[i].first.split(QLatin1Char(' '));
        }
        // Read as a person reads it, where the reader knows the script.
        if (!to_read.isEmpty()) {
            const QStringList words =
                read_words(image.copy(divider + 4, 0, image.width() - divider - 4, image.height()),
                           strip.dir.path());
            for (const QString& word : to_read)
                QVERIFY2(read_as(words, word),
                         qPrintable(at + QStringLiteral("read \"%1\"").arg(words.join(' '))));
        }
    }
}

void FirstLookTest::play_label_moves_nothing_else_and_no_task_button() {
    ChildProcess fake;
    QVERIFY(fake.start(QStringLiteral(FAKE_PLAYER),
                       {"--name", "org.mpris.MediaPlayer2.look", "--status", "Playing", "--artist",
                        "Moon Trio", "--title", "The Quiet Hour"},
                       "ready"));
    Program strip(settings_text(1.0));
    QVERIFY(strip.start());
    QTest::qWait(1500);
    // Like a tool window on Windows: no button in a panel's task list, nor in a pager.
    const QByteArray state = tool_output(QStringLiteral("xprop"),
                                         {"-id", QString::number(strip.window), "_NET_WM_STATE"});
    QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR") &&
                 state.contains("_NET_WM_STATE_SKIP_PAGER"),
             state.constData());
    const QRect rect = strip.window_rect();
    const QImage before = screenshot(rect);
    fake.process.write("status Paused\n");
    QTest::qWait(1500);
    const QImage after = screenshot(rect);
    QCOMPARE(after.size(), before.size());

    // Only the label's own words change: PAUSE becomes PLAY, between PREV and NEXT.
    const QStringList words = read_words(before, strip.dir.path());
    QVERIFY2(read_as(words, QStringLiteral("PAUSE")), qPrintable(words.join(' ')));
    const QStringList later = read_words(after, strip.dir.path());
    QVERIFY2(read_as(later, QStringLiteral("PLAY")), qPrintable(later.join(' ')));
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    // The label's box, shadow included, is the only place that changed: PREV, NEXT, the caption,
    // the divider and the rows stand where they stood.
    const int divider = divider_column(before);
    QVERIFY2(
        changed.right() < divider - 40,
        qPrintable(
            QStringLiteral("changed up to x %1, divider at %2").arg(changed.right()).arg(divider)));
    QVERIFY2(changed.width() < 110,
             qPrintable(QStringLiteral("changed %1 px wide").arg(changed.width())));
}

void FirstLookTest::a_wrong_command_line_starts_nothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("--bogus") << QStringList{"--bogus"} << "unknown option: --bogus";
    QTest::newRow("-v") << QStringList{"-v"} << "unknown option: -v";
    QTest::newRow("--quit --version") << QStringList{"--quit", "--version"} << "cannot go together";
    QTest::newRow("--version --quit") << QStringList{"--version", "--quit"} << "cannot go together";
}

void FirstLookTest::a_wrong_command_line_starts_nothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    Program strip(settings_text(1.0));
    strip.process.setProcessChannelMode(QProcess::SeparateChannels);
    strip.process.setArguments(args);
    strip.process.start();
    QVERIFY(strip.process.waitForFinished(10000));
    QCOMPARE(strip.process.exitCode(), 2);
    const QString err = QString::fromUtf8(strip.process.readAllStandardError());
    QVERIFY2(err.contains(said) && err.contains(QLatin1String("Usage: nowstrip")), qPrintable(err));
    QVERIFY(strip.process.readAllStandardOutput().isEmpty());
    // No strip was left running to ask.
    QCOMPARE(strip.start_again({"--quit"}).first, 1);
}

QTEST_MAIN(FirstLookTest)
#include "first_look_test.moc"
