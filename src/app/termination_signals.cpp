/*
 * Carries SIGTERM and SIGINT from handler context into the Qt event loop through a non-blocking
 * socket pair. on_signal() writes a byte, the notifier wakes for the other end, and its lambda
 * drains that end and emits received(). The pair belongs to the whole process, and -1 in it means
 * that no instance holds it.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace nowstrip {

#ifndef Q_OS_WIN

namespace {

// [0] is written by the handler, [1] read on the GUI thread.
int pair[2] = {-1, -1};
constexpr int SIGNALS[] = {SIGTERM, SIGINT};

void on_signal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // Nothing to do if it fails: the pair is full of earlier signals, which will be read.
    [[maybe_unused]] const auto written = ::write(pair[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (pair[0] != -1 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Read until empty, so signals that piled up give one received().
        while (::read(pair[1], bytes, sizeof bytes) > 0) {
        }
        Q_EMIT received();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : SIGNALS)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier)
        return;
    // The default action comes back before the ends are closed, so a later signal does not write
    // to a closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : SIGNALS)
        ::sigaction(signal, &action, nullptr);
    delete notifier;
    for (int& end : pair) {
        ::close(end);
        end = -1;
    }
}

#else

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

#endif

} // namespace nowstrip
