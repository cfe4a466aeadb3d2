#pragma once

// X client tools run from tests under Xvfb.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace nowstrip::testing {

// Runs xdotool while this process keeps serving its own window.
inline bool xdotool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (tool.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(10);
    return tool.state() == QProcess::NotRunning && tool.exitCode() == 0;
}

} // namespace nowstrip::testing
