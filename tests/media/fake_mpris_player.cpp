// A small MPRIS player for tests and benchmarks that misbehaves on request.
//   fake_mpris_player --name N [--mode M] [--status S] [--title T] [--artist A] [--count K]
// Modes: normal, silent (never replies), wrong-types, bare (replies without a variant),
// no-properties, huge-title (1 MiB title), vanish (exits on the first property read).
// With --count K it owns K names N.p0 ... on K connections of its own. Prints "ready" when all
// names are on the bus.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

class FakePlayer : public QDBusVirtualObject {
public:
    QString mode;
    QString status;
    QString title;
    QString artist;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (mode == QLatin1String("silent"))
            return true;
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            if (member == QLatin1String("Play"))
                status = QStringLiteral("Playing");
            else if (member == QLatin1String("Pause"))
                status = QStringLiteral("Paused");
            connection.send(message.createReply());
            return true;
        }
        if (member != QLatin1String("Get") || message.arguments().size() != 2)
            return false;
        if (mode == QLatin1String("vanish"))
            std::_Exit(0);
        const QString property = message.arguments().at(1).toString();
        if (mode == QLatin1String("no-properties")) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), property));
            return true;
        }
        connection.send(message.createReply(reply_for(property)));
        return true;
    }

private:
    QVariant reply_for(const QString& property) const {
        const bool wrong = mode == QLatin1String("wrong-types");
        QVariant value;
        if (property == QLatin1String("PlaybackStatus")) {
            value = wrong ? QVariant(4) : QVariant(status);
        } else if (property == QLatin1String("Metadata")) {
            QVariantMap metadata;
            if (wrong) {
                metadata.insert(QStringLiteral("xesam:title"), 42);
                metadata.insert(QStringLiteral("xesam:artist"), QVariantList{1, 2});
            } else {
                metadata.insert(QStringLiteral("xesam:title"),
                                mode == QLatin1String("huge-title")
                                    ? QString(1 << 20, QLatin1Char('x'))
                                    : title);
                metadata.insert(QStringLiteral("xesam:artist"), QStringList{artist});
            }
            value = metadata;
        }
        if (mode == QLatin1String("bare"))
            return value;
        return QVariant::fromValue(QDBusVariant(value));
    }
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
         {QStringLiteral("count"), QStringLiteral("players"), QStringLiteral("k")}});
    parser.process(app);
    const int count = parser.value(QStringLiteral("count")).toInt();
    const QString base =
        QStringLiteral("org.mpris.MediaPlayer2.") + parser.value(QStringLiteral("name"));

    std::vector<std::unique_ptr<FakePlayer>> players;
    for (int i = 0; i < std::max(count, 1); ++i) {
        auto player = std::make_unique<FakePlayer>();
        player->mode = parser.value(QStringLiteral("mode"));
        player->status = parser.value(QStringLiteral("status"));
        player->title = parser.value(QStringLiteral("title"));
        player->artist = parser.value(QStringLiteral("artist"));
        auto connection = count > 0 ? QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                    QStringLiteral("p%1").arg(i))
                                    : QDBusConnection::sessionBus();
        const QString name = count > 0 ? base + QStringLiteral(".p%1").arg(i) : base;
        if (!connection.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"),
                                              player.get()) ||
            !connection.registerService(name)) {
            std::fprintf(stderr, "cannot register %s\n", qPrintable(name));
            return 1;
        }
        players.push_back(std::move(player));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
