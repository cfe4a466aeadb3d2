#include "accessibility.h"
#include "app_identity.h"
#include "app_log.h"
#include "command_line.h"
#include "media_widget.h"
#include "program_media_service.h"
#include "session_bus_check.h"
#include "single_instance.h"
#include "start_platform.h"
#include "termination_signals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Qt's accessibility bridge asks the session bus on this thread at the first widget, and waits as
// long as the daemon is silent. Asked first, off the toolkit's D-Bus module; a silent daemon keeps
// accessibility off for this run instead of holding the window.
void keep_accessibility_off_a_silent_bus() {
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return; // the bridge goes there, never to the session bus
    nowstrip::SessionBusCheck bus;
    bus.start(nowstrip::SessionBusCheck::LIMIT_MS);
    if (bus.wait() != nowstrip::SessionBusCheck::Answer::silent)
        return;
    nowstrip::keep_accessibility_off_the_bus();
    qCWarning(nowstrip::app_log,
              "The session bus does not answer: accessibility is off until the next start.");
}

} // namespace

int main(int argc, char* argv[]) {
    std::string problem;
    const auto request = nowstrip::start_request(argc, argv, &problem);
    if (request == nowstrip::StartRequest::wrong) {
        nowstrip::print_error(nowstrip::app_name() + std::string(": ") + problem + "\n" +
                                  nowstrip::usage_line(),
                              true);
        return 2;
    }
    if (request == nowstrip::StartRequest::help || request == nowstrip::StartRequest::version) {
        nowstrip::print(request == nowstrip::StartRequest::help ? nowstrip::help_text()
                                                                : nowstrip::version_text());
        return 0;
    }
    nowstrip::set_app_identity();
    nowstrip::choose_start_platform();
    // Whether media sessions can be reached is settled before anything else starts.
    nowstrip::program_media_service();
    QApplication app(argc, argv);

    nowstrip::SingleInstance instance(nowstrip::MediaWidget::get_base_path());
    const bool quit = request == nowstrip::StartRequest::quit;
    switch (instance.claim(quit ? "quit" : "show")) {
    case nowstrip::SingleInstance::Claim::handed_over:
        // Over only once the strip has ended: whoever asked may replace its files next.
        if (quit && !instance.wait_until_released(nowstrip::SingleInstance::END_WAIT_MS)) {
            nowstrip::print_error("The strip was asked to quit but has not ended yet.\n");
            return 1;
        }
        return 0;
    case nowstrip::SingleInstance::Claim::not_answering:
        std::fputs("A strip is running for this settings file but does not answer; no second one "
                   "is opened.\n",
                   stderr);
        return 1;
    case nowstrip::SingleInstance::Claim::unguarded:
        qCWarning(nowstrip::app_log, "Single instance is off: %s.", qPrintable(instance.problem()));
        if (quit) {
            std::fputs("A running strip cannot be asked to quit.\n", stderr);
            return 1;
        }
        break;
    case nowstrip::SingleInstance::Claim::first:
        if (quit) {
            nowstrip::print_error("No strip is running for this settings file.\n");
            return 1;
        }
        break;
    }

    nowstrip::TerminationSignals termination;
    QObject::connect(&termination, &nowstrip::TerminationSignals::received, &app,
                     &QApplication::quit);
    keep_accessibility_off_a_silent_bus();
    nowstrip::MediaWidget window;
    QObject::connect(&instance, &nowstrip::SingleInstance::requested, &window,
                     [&window](const QByteArray& asked) {
                         if (asked == "quit")
                             QApplication::quit();
                         else if (asked == "show") {
                             // The way back for a strip that takes no clicks.
                             window.lift_click_through();
                             window.come_forward();
                         }
                     });
    if (instance.problem().isEmpty() && !instance.serve())
        qCWarning(nowstrip::app_log, "Cannot listen for later starts yet; trying again.");
    window.show();
    // Every way to end the strip comes here through quit(): the window has saved what the user
    // changed on the way out (aboutToQuit).
    const int code = app.exec();
    // Quit has stopped the media side, unless part of it is held in a platform call that has not
    // returned (a bus daemon that never answers): then nothing of it may run into the static
    // destructors, so the process ends here.
    if (!window.poller().ended()) {
        // A later start, or a --quit waiting for this strip to end, is not kept waiting.
        instance.release();
        std::_Exit(code);
    }
    return code;
}
