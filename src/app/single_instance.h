#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace nowstrip {

// One strip per settings file. The first start serves a local socket named after its user and
// base directory; a later start with the same directory hands its request over and ends, so two
// strips never write one settings.json. Copies in different folders stay apart.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& base_path);

    // Gives `request` to the strip already running for this directory; false when none answers.
    bool hand_over(const QByteArray& request);
    // Serves later starts from now on; false when the name cannot be taken.
    bool serve();

Q_SIGNALS:
    void requested(const QByteArray& request);

private:
    void answer(QLocalSocket* socket);

    QString name;
    // A child: it goes with this object.
    QLocalServer* server;
};

// The socket's name: the same for the same user and directory, and nothing of the path shows.
QString instance_name(const QString& base_path);

} // namespace nowstrip
