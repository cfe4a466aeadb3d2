#include "app_identity.h"
#include "media_widget.h"
#include "program_media_service.h"
#include "start_platform.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[]) {
    nowstrip::set_app_identity();
    nowstrip::choose_start_platform();
    // Whether media sessions can be reached is settled before anything else starts.
    nowstrip::program_media_service();
    QApplication app(argc, argv);
    nowstrip::MediaWidget window;
    window.show();
    const int code = app.exec();
    // Quit has stopped the media side, unless part of it is held in a platform call that has not
    // returned (a bus daemon that never answers): then nothing of it may run into the static
    // destructors, so the process ends here.
    if (!window.worker().ended())
        std::_Exit(code);
    return code;
}
