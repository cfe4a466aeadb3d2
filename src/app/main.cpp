#include "media_widget.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    nowstrip::MediaWidget window;
    window.show();
    return app.exec();
}
