#include "app_identity.h"
#include "media_widget.h"
#include "program_media_service.h"
#include "start_platform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    nowstrip::set_app_identity();
    nowstrip::choose_start_platform();
    // Whether media sessions can be reached is settled before anything else starts.
    nowstrip::program_media_service();
    QApplication app(argc, argv);
    nowstrip::MediaWidget window;
    window.show();
    return app.exec();
}
