// The baseline a scrolling strip is measured against: a frameless translucent window the size of
// the strip, scrolling one line of text the size of the strip's title the plain way, drawing the
// text itself on every 20 ms tick, one pixel at a time.
//   scroll_plain_window TEXT
#include "plain_scroller.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

using nowstrip::bench::PlainScroller;

namespace {

// The strip's default size and its title row: where the text runs and how high it is.
constexpr int WINDOW_WIDTH = 750;
constexpr int WINDOW_HEIGHT = 180;
constexpr int ROW_X = 300;
constexpr int ROW_Y = 80;
constexpr int ROW_WIDTH = 430;
constexpr int ROW_HEIGHT = 60;
constexpr int TITLE_SIZE = 36;
constexpr int TICK_MS = 20;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    QWidget window;
    window.setWindowTitle(QStringLiteral("plain"));
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // Where the strip stands by default.
    window.move(100, 100);

    // The strip's family, and whatever this system draws in its place.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(TITLE_SIZE);
    font.setWeight(QFont::Bold);
    auto* row = new PlainScroller(args.value(1, QStringLiteral("...")), font, false);
    row->setParent(&window);
    row->setGeometry(ROW_X, ROW_Y, ROW_WIDTH, ROW_HEIGHT);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, row, &PlainScroller::tick);
    timer.start(TICK_MS);
    window.show();
    return QApplication::exec();
}
