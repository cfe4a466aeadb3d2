// Another program's window for the desktop tests: it takes the keyboard when it starts and says
// what reaches it, one line each on standard output:
//   ready <window id>      shown, and asked for the keyboard
//   typed <all text so far>
//   pressed <button> <x> <y>   a mouse press, in screen coordinates
//   desktop_helper <x> <y> <width> <height>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Helper : public QWidget {
public:
    Helper() {
        setFocusPolicy(Qt::StrongFocus);
        setWindowTitle(QStringLiteral("desktop helper"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->text().isEmpty())
            return;
        typed += event->text();
        say("typed " + typed.toUtf8());
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        say("pressed " + QByteArray::number(int(event->button())) + ' ' +
            QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()));
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 60, 90)); }

private:
    QString typed;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    Helper helper;
    helper.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    helper.show();
    helper.activateWindow();
    // Once the window system has it on screen.
    QTimer::singleShot(300, &helper, [&helper] {
        helper.activateWindow();
        say("ready " + QByteArray::number(helper.winId()));
    });
    return app.exec();
}
