#include "app_identity.h"
#include "command_line.h"
#include "media_widget.h"
#include "program_media_service.h"
#include "single_instance.h"
#include "start_platform.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    if (instance.hand_over(quit ? "quit" : "show"))
        return 0;
    if (quit) {
        nowstrip::print_error("No strip is running for this settings file.\n");
        return 1;
    }
    if (!instance.serve()) {
        // Another start got there first.
        if (instance.hand_over("show"))
            return 0;
        // Without the socket the strip still runs, as before there was one.
        std::fputs("Could not listen for later starts; a second start will open a second strip.\n",
                   stderr);
    }

    nowstrip::MediaWidget window;
    QObject::connect(&instance, &nowstrip::SingleInstance::requested, &window,
                     [&window](const QByteArray& asked) {
                         if (asked == "quit")
                             QApplication::quit();
                         else if (asked == "show")
                             window.come_forward();
                     });
    window.show();
    const int code = app.exec();
    // Quit has stopped the media side, unless part of it is held in a platform call that has not
    // returned (a bus daemon that never answers): then nothing of it may run into the static
    // destructors, so the process ends here.
    if (!window.worker().ended())
        std::_Exit(code);
    return code;
}
