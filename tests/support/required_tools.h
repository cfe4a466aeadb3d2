#pragma once

// Tests that run programs of the machine's own (a bus daemon, players, X tools).

#include <QByteArray>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace nowstrip::testing {

// The exit code for a test that cannot run: 77 (skipped) when one of `tools` is missing, or 1
// under CI, where scripts/setup.sh --tests must have installed them all; 0 when all are there.
inline int missing_tools_exit_code(const QStringList& tools) {
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (scripts/setup.sh --tests)\n",
                         qPrintable(tool));
            return qgetenv("CI") == "true" ? 1 : 77;
        }
    }
    return 0;
}

} // namespace nowstrip::testing
