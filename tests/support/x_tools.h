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

// What an X client tool prints, or nothing when it fails.
inline QByteArray tool_output(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace nowstrip::testing
