#pragma once

#include <QObject>

class QSocketNotifier;

namespace nowstrip {

// SIGTERM (a logout, a service manager, kill) and SIGINT (Ctrl+C) end the strip the way its Quit
// does, saving first. The handler only writes a byte to a socket pair, which is async-signal-safe;
// the GUI thread reads it and emits received(). One at a time; without effect on Windows.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier* notifier = nullptr;
};

} // namespace nowstrip
