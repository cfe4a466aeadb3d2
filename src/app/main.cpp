#include "app_identity.h"
#include "media_widget.h"
#include "start_platform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    nowstrip::set_app_identity();
    nowstrip::choose_start_platform();
    QApplication app(argc, argv);
    nowstrip::MediaWidget window;
    window.show();
    return app.exec();
}
