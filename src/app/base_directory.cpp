/*
 * Chooses between the program's folder and the per-user one by trying to create a file in the
 * first.
 */
#include "base_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace nowstrip {

bool accepts_new_files(const QString& dir) {
    if (!QFileInfo(dir).isDir())
        return false;
    // The X's become a unique name, so no existing file is touched; the probe is removed when it
    // goes out of scope.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".nowstrip-probe-XXXXXX")));
    return probe.open();
}

QString choose_base_directory(const QString& program_dir, const QString& config_dir,
                              const DirectoryCheck& writable) {
    // Without a configuration folder the program's own is returned unprobed, even if it takes no
    // files.
    if (config_dir.isEmpty() || writable(program_dir))
        return program_dir;
    return config_dir;
}

QString base_directory() {
    return choose_base_directory(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

} // namespace nowstrip
