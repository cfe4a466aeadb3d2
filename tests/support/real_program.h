#pragma once

// The real program under a real X server, as a user starts it.

#include "x_tools.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <utility>

namespace nowstrip::testing {

// Where the X server has the window now, whatever the toolkit believes.
inline QRect x_geometry(WId window) {
    const QString info = QString::fromLatin1(
        tool_output(QStringLiteral("xwininfo"), {"-id", QString::number(window)}));
    auto field = [&info](const char* name) {
        const auto match =
            QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -99999;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// The real program in a folder of its own.
class Program {
public:
    explicit Program(const QByteArray& settings) {
        const QString path = dir.filePath(QStringLiteral("nowstrip"));
        // NOWSTRIP_UNDER_TEST: another build of the program, to hold it to the same checks.
        QFile::copy(
            qEnvironmentVariable("NOWSTRIP_UNDER_TEST", QStringLiteral(NOWSTRIP_EXECUTABLE)), path);
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
        process.setProgram(path);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Program() {
        process.kill();
        process.waitForFinished(5000);
    }

    // Started and on screen.
    bool start(const QStringList& args = {}) {
        process.setArguments(args);
        process.start();
        if (!process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (window == 0 && clock.elapsed() < 20000) {
            window = find_window();
            if (window == 0)
                QTest::qWait(20);
        }
        return window != 0;
    }
    WId find_window() const {
        const QByteArray found =
            tool_output(QStringLiteral("xdotool"),
                        {"search", "--onlyvisible", "--pid", QString::number(process.processId())});
        return found.split('\n').first().toULongLong();
    }
    // Where its window stands; a window made anew (as some window managers need) is found again.
    QRect window_rect() {
        const QRect rect = x_geometry(window);
        if (rect.width() > 0)
            return rect;
        window = find_window();
        return x_geometry(window);
    }
    // Starts the same program again, from the same folder, and waits for it to end.
    std::pair<int, QByteArray> start_again(const QStringList& args) {
        QProcess again;
        again.start(process.program(), args);
        if (!again.waitForStarted())
            return {-1, {}};
        QElapsedTimer clock;
        clock.start();
        while (again.state() != QProcess::NotRunning && clock.elapsed() < 20000)
            QTest::qWait(20);
        if (again.state() != QProcess::NotRunning)
            return {-2, {}};
        return {again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -3,
                again.readAllStandardOutput()};
    }
    nlohmann::json saved() const {
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    QTemporaryDir dir;
    QProcess process;
    WId window = 0;
};

} // namespace nowstrip::testing
