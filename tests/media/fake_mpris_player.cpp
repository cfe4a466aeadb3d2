// A small MPRIS player for tests and benchmarks that misbehaves on request.
//   fake_mpris_player --name N [--mode M] [--status S] [--title T] [--artist A] [--identity I]
//                     [--count K | --names K] [--delay-ms D] [--reread F]
// Modes: normal, silent (never replies), wrong-types, bare (replies without a variant),
// no-properties, huge-title (1 MiB title), no-signals (answers but never signals),
// invalidate-only (signals changes as invalidated, without values), vanish (like invalidate-only,
// but exits when it is read again after its first read), slow (answers every read D ms late, with
// the values of that moment), unreadable (never answers a read, but signals and takes commands).
// --reread F: only its second read of the properties misbehaves: "late" (answered D ms late),
// "error" (answered with an error) or "never"; it prints "reread" when that read comes in.
// With --count K it owns K names N.p0 ... on K connections of its own; with --names K, K names on
// one connection. Prints "ready" when all names are on the bus, and "called M" for each Player
// method M called on it. Lines on standard input change it from outside, as a user would in the
// player: "title T", "artist A", "status S"; "flood R S" sends about R title changes a second for
// S seconds, then prints "flooded N" with the number sent.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString PLAYER = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PATH = QStringLiteral("/org/mpris/MediaPlayer2");

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class FakePlayer : public QDBusVirtualObject {
public:
    QString mode;
    QString status;
    QString title;
    QString artist;
    QString identity;
    QString reread; // how its second read misbehaves; empty: it does not
    int delay_ms = 700;
    QDBusConnection connection{QString()};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (mode == QLatin1String("silent"))
            return true;
        const QString member = message.member();
        if (message.interface() == PLAYER) {
            say(QStringLiteral("called ") + member);
            if (member == QLatin1String("Play"))
                change(QStringLiteral("PlaybackStatus"), status, QStringLiteral("Playing"));
            else if (member == QLatin1String("Pause"))
                change(QStringLiteral("PlaybackStatus"), status, QStringLiteral("Paused"));
            bus.send(message.createReply());
            return true;
        }
        const bool get = member == QLatin1String("Get") && message.arguments().size() == 2;
        const bool get_all = member == QLatin1String("GetAll") && message.arguments().size() == 1;
        if (!get && !get_all)
            return false;
        const QString interface = message.arguments().at(0).toString();
        if (get && interface == QLatin1String("org.mpris.MediaPlayer2")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(identity))));
            return true;
        }
        if (mode == QLatin1String("unreadable"))
            return true;
        if (mode == QLatin1String("vanish") && reads > 0)
            std::_Exit(0);
        const bool second = reads++ == 1;
        if (second && !reread.isEmpty()) {
            say(QStringLiteral("reread"));
            if (reread == QLatin1String("never"))
                return true;
            if (reread == QLatin1String("error")) {
                bus.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("busy")));
                return true;
            }
            answer_later(message, bus);
            return true;
        }
        if (mode == QLatin1String("slow")) {
            answer_later(message, bus);
            return true;
        }
        answer(message, bus);
        return true;
    }

    // A change made in the player itself, signalled as the mode says.
    void change(const QString& property, QString& field, const QString& value) {
        field = value;
        if (mode == QLatin1String("no-signals") || mode == QLatin1String("silent"))
            return;
        auto signal =
            QDBusMessage::createSignal(PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        const QString name =
            property == QLatin1String("PlaybackStatus") ? property : QStringLiteral("Metadata");
        if (mode == QLatin1String("invalidate-only") || mode == QLatin1String("vanish"))
            signal << PLAYER << QVariantMap() << QStringList{name};
        else
            signal << PLAYER << QVariantMap{{name, value_of(name)}} << QStringList();
        connection.send(signal);
    }

private:
    int reads = 0;

    // With the values it has when the answer leaves, as a busy player would.
    void answer_later(const QDBusMessage& message, const QDBusConnection& bus) {
        QTimer::singleShot(delay_ms, [this, message, bus] { answer(message, bus); });
    }

    void answer(const QDBusMessage& message, const QDBusConnection& bus) const {
        const QString interface = message.arguments().at(0).toString();
        if (mode == QLatin1String("no-properties")) {
            bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), interface));
            return;
        }
        if (message.member() == QLatin1String("Get")) {
            const QVariant value = value_of(message.arguments().at(1).toString());
            bus.send(message.createReply(
                mode == QLatin1String("bare") ? value : QVariant::fromValue(QDBusVariant(value))));
        } else if (mode == QLatin1String("bare")) {
            bus.send(message.createReply(QStringLiteral("not a property map")));
        } else {
            bus.send(message.createReply(QVariantMap{
                {QStringLiteral("PlaybackStatus"), value_of(QStringLiteral("PlaybackStatus"))},
                {QStringLiteral("Metadata"), value_of(QStringLiteral("Metadata"))}}));
        }
    }

    QVariant value_of(const QString& property) const {
        const bool wrong = mode == QLatin1String("wrong-types");
        if (property == QLatin1String("PlaybackStatus"))
            return wrong ? QVariant(4) : QVariant(status);
        if (property != QLatin1String("Metadata"))
            return {};
        QVariantMap metadata;
        if (wrong) {
            metadata.insert(QStringLiteral("xesam:title"), 42);
            metadata.insert(QStringLiteral("xesam:artist"), QVariantList{1, 2});
        } else {
            metadata.insert(QStringLiteral("xesam:title"), mode == QLatin1String("huge-title")
                                                               ? QString(1 << 20, QLatin1Char('x'))
                                                               : title);
            metadata.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        }
        return metadata;
    }
};

// Title changes at a steady rate from the first player, as a misbehaving client would send them.
class Flood : public QObject {
public:
    explicit Flood(FakePlayer& from)
        : player(from) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [this] { send_due(); });
    }

    void start(double per_second, double seconds) {
        rate = per_second;
        length_ms = static_cast<qint64>(seconds * 1000);
        sent = 0;
        clock.start();
        timer.start();
    }

private:
    void send_due() {
        const qint64 now = std::min(clock.elapsed(), length_ms);
        const auto due = static_cast<long long>(rate * static_cast<double>(now) / 1000.0);
        for (; sent < due; ++sent)
            player.change(QStringLiteral("Metadata"), player.title,
                          QStringLiteral("flood %1").arg(sent));
        if (now >= length_ms) {
            timer.stop();
            say(QStringLiteral("flooded %1").arg(sent));
        }
    }

    FakePlayer& player;
    QTimer timer;
    QElapsedTimer clock;
    double rate = 0;
    qint64 length_ms = 0;
    long long sent = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("name"), QStringLiteral("bus name suffix"), QStringLiteral("n")},
         {QStringLiteral("mode"), QStringLiteral("behaviour"), QStringLiteral("m"),
          QStringLiteral("normal")},
         {QStringLiteral("status"), QStringLiteral("PlaybackStatus"), QStringLiteral("s"),
          QStringLiteral("Playing")},
         {QStringLiteral("title"), QStringLiteral("title"), QStringLiteral("t"),
          QStringLiteral("Fake Title")},
         {QStringLiteral("artist"), QStringLiteral("artist"), QStringLiteral("a"),
          QStringLiteral("Fake Artist")},
         {QStringLiteral("identity"), QStringLiteral("Identity"), QStringLiteral("i"),
          QStringLiteral("Fake Player")},
         {QStringLiteral("count"), QStringLiteral("players"), QStringLiteral("k")},
         {QStringLiteral("names"), QStringLiteral("names on one connection"), QStringLiteral("k")},
         {QStringLiteral("delay-ms"), QStringLiteral("late answers"), QStringLiteral("ms"),
          QStringLiteral("700")},
         {QStringLiteral("reread"), QStringLiteral("second read"), QStringLiteral("fault")}});
    parser.process(app);
    const int count = parser.value(QStringLiteral("count")).toInt();
    const int names = std::max(parser.value(QStringLiteral("names")).toInt(), 1);
    const QString base =
        QStringLiteral("org.mpris.MediaPlayer2.") + parser.value(QStringLiteral("name"));

    std::vector<std::unique_ptr<FakePlayer>> players;
    for (int i = 0; i < std::max(count, 1); ++i) {
        auto player = std::make_unique<FakePlayer>();
        player->mode = parser.value(QStringLiteral("mode"));
        player->status = parser.value(QStringLiteral("status"));
        player->title = parser.value(QStringLiteral("title"));
        player->artist = parser.value(QStringLiteral("artist"));
        player->identity = parser.value(QStringLiteral("identity"));
        player->reread = parser.value(QStringLiteral("reread"));
        player->delay_ms = parser.value(QStringLiteral("delay-ms")).toInt();
        player->connection = count > 0 ? QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                       QStringLiteral("p%1").arg(i))
                                       : QDBusConnection::sessionBus();
        if (!player->connection.registerVirtualObject(PATH, player.get())) {
            std::fprintf(stderr, "cannot register the player object\n");
            return 1;
        }
        for (int n = 0; n < (count > 0 ? 1 : names); ++n) {
            QString name = base;
            if (count > 0)
                name += QStringLiteral(".p%1").arg(i);
            else if (names > 1)
                name += QStringLiteral(".n%1").arg(n);
            if (!player->connection.registerService(name)) {
                std::fprintf(stderr, "cannot register %s\n", qPrintable(name));
                return 1;
            }
        }
        players.push_back(std::move(player));
    }

    Flood flood(*players.front());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[4096];
        const auto got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const auto& text : QString::fromUtf8(line, got).split(QLatin1Char('\n'))) {
            const auto field = text.section(QLatin1Char(' '), 0, 0);
            const auto value = text.section(QLatin1Char(' '), 1);
            if (field == QLatin1String("flood")) {
                flood.start(value.section(QLatin1Char(' '), 0, 0).toDouble(),
                            value.section(QLatin1Char(' '), 1, 1).toDouble());
                continue;
            }
            for (auto& player : players) {
                if (field == QLatin1String("title"))
                    player->change(QStringLiteral("Metadata"), player->title, value);
                else if (field == QLatin1String("artist"))
                    player->change(QStringLiteral("Metadata"), player->artist, value);
                else if (field == QLatin1String("status"))
                    player->change(QStringLiteral("PlaybackStatus"), player->status, value);
            }
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
