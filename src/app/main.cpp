#include "media_widget.h"
#include "program_media_service.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Whether media sessions can be reached is settled before anything else starts.
    nowstrip::program_media_service();
    QApplication app(argc, argv);
    nowstrip::MediaWidget window;
    window.show();
    return app.exec();
}
