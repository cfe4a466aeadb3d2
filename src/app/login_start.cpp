/*
 * Reads and changes the system's own record of what starts at login: a value under the Run key on
 * Windows, a desktop entry in the autostart directory elsewhere. Nothing is cached; the object
 * holds only the program's path, and on() compares it with the program in the record. A record for
 * another program therefore counts as off. set() asks on() first and acts only on a difference, so
 * switching off leaves another program's record alone, while switching on replaces it.
 */
#include "login_start.h"

#include "app_identity.h"
#include "desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace nowstrip {

namespace {

#ifdef Q_OS_WIN
// Where the installer's "Start with Windows" puts the program, under the name of the program.
const QString RUN_KEY =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Quoted because the path may hold spaces, as under "Program Files"; unquoted, it could be split
// at the first one.
QString run_value(const QString& program) {
    return QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
}

bool runs(const QString& value, const QString& program) {
    QString path = value.trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return QDir::toNativeSeparators(path).compare(QDir::toNativeSeparators(program),
                                                  Qt::CaseInsensitive) == 0;
}
#else
bool same_file(const QString& one, const QString& other) {
    const QString canonical = QFileInfo(one).canonicalFilePath();
    // A missing file has an empty canonical path; without the check, two missing files would pass
    // as the same.
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

QByteArray entry_text(const QString& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           QByteArray(app_name()) +
           "\n"
           "Comment=Shows what is playing now\n"
           "Exec=" +
           exec.toUtf8() + "\n";
}
#endif

} // namespace

LoginStart::LoginStart(QString executable)
    : program(std::move(executable)) {}

QString LoginStart::entry_path() {
    // The base directory spec: a relative $XDG_CONFIG_HOME is invalid and ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + QString::fromLatin1(app_name()) +
           QStringLiteral(".desktop");
}

bool LoginStart::on() const {
#ifdef Q_OS_WIN
    const QSettings run(RUN_KEY, QSettings::NativeFormat);
    const QString value = run.value(QString::fromLatin1(app_name())).toString();
    return !value.isEmpty() && runs(value, program);
#else
    QFile file(entry_path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 64 KiB, however large the file is.
    const std::optional<QString> runs = entry_program(file.read(1 << 16));
    if (!runs)
        return false;
    // The recipe's copy of the installed menu entry runs the program by name.
    const QString path =
        QDir::isAbsolutePath(*runs) ? *runs : QStandardPaths::findExecutable(*runs);
    // A name not found on the PATH leaves `path` empty, which same_file answers with false.
    return same_file(path, program);
#endif
}

bool LoginStart::set(bool wanted) const {
    if (wanted == on())
        return true;
#ifdef Q_OS_WIN
    QSettings run(RUN_KEY, QSettings::NativeFormat);
    if (wanted)
        run.setValue(QString::fromLatin1(app_name()), run_value(program));
    else
        run.remove(QString::fromLatin1(app_name()));
    // Writes the change out now, so that status() covers it; on() then reads the value back.
    run.sync();
    return run.status() == QSettings::NoError && on() == wanted;
#else
    const QString path = entry_path();
    if (!wanted)
        return QFile::remove(path);
    const std::optional<QString> exec = exec_value(program);
    if (!exec || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry_text(*exec));
    // The text goes to a temporary file that replaces the entry only here, so a failure keeps the
    // old one. An earlier write error also makes this return false.
    return file.commit();
#endif
}

} // namespace nowstrip
