#include "settings_file.h"

#include "json_text.h"
#include "lone_surrogates.h"
#include "settings_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nowstrip {

namespace {

// The parser itself is iterative, but the writer and every consumer walk values recursively.
bool nesting_within_limit(const std::string& text) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_SETTINGS_DEPTH)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

LoadedSettings unusable() {
    return {DEFAULT_SETTINGS, true};
}

// Why what stands at the path cannot be the settings file; empty for a regular file or nothing.
QString not_regular(const QFileInfo& info) {
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(info.fileName());
    return QStringLiteral("%1 is not a regular file").arg(info.fileName());
}

// Opens a regular file for reading, or says why not. Without blocking: what was a file when it
// was looked at may be a FIFO by now.
QString open_regular(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return qt_error_string(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("%1 is not a regular file").arg(QFileInfo(path).fileName());
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
#endif
    return {};
}

// Writes every byte, or says why not.
QString write_all(QSaveFile& file, const QByteArray& bytes) {
#ifdef Q_OS_UNIX
    // Past the device's buffer, where a full disk would show only at the flush, and with the
    // system's own reason.
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(file.handle(), data, static_cast<size_t>(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return qt_error_string(errno);
        if (done == 0)
            return QStringLiteral("the write was cut short");
        data += done;
        left -= done;
    }
    // Some file systems tell of a full disk only here.
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
    return {};
#else
    if (file.write(bytes) == bytes.size() && file.flush())
        return {};
    return file.error() == QFileDevice::NoError ? QStringLiteral("the write was cut short")
                                                : file.errorString();
#endif
}

// Puts `bytes` in place of the file through a temporary file beside it, each step checked, so that
// the file is either whole and on disk or as it was. `in_place` allows rewriting the file itself
// where no file can be made beside it.
SettingsWrite replace_file(const QFileInfo& target, const QByteArray& bytes, bool in_place) {
    if (const QString odd = not_regular(target); !odd.isEmpty())
        return {false, odd};
    QSaveFile file(target.filePath());
    file.setDirectWriteFallback(in_place);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (const QString error = write_all(file, bytes); !error.isEmpty()) {
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace

LoadedSettings parse_settings(const std::string& text) {
    // The parser would skip a byte-order mark; the file format has none, so such a file is not
    // ours.
    if (text.starts_with("\xEF\xBB\xBF") || !nesting_within_limit(text))
        return unusable();
    // The reader stops at a NUL as if the text ended there; no JSON text holds one anywhere.
    if (text.find('\0') != std::string::npos)
        return unusable();
    auto parsed =
        SettingsRecord::parse(shield_lone_surrogates(text), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object())
        return unusable();
    restore_lone_surrogates(parsed);
    LoadedSettings loaded{DEFAULT_SETTINGS, false};
    for (const auto& [key, value] : parsed.items())
        loaded.record[key] = value;
    return loaded;
}

namespace {

// The file as it stands, and in `problem` why it cannot be used where it cannot.
LoadedSettings read_file(const QString& path, QString& problem) {
    const QFileInfo info(path);
    if (!info.exists())
        return {DEFAULT_SETTINGS, false};
    // A FIFO would hold the start until someone writes to it, a device may never end.
    if (problem = not_regular(info); !problem.isEmpty())
        return unusable();
    QFile file;
    if (problem = open_regular(file, path); !problem.isEmpty())
        return unusable();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        problem = file.errorString();
        return unusable();
    }
    LoadedSettings loaded = parse_settings(bytes.toStdString());
    if (loaded.file_unusable)
        problem = QStringLiteral("it is not a settings file");
    return loaded;
}

} // namespace

LoadedSettings read_settings_file(const QString& path) {
    QString problem;
    LoadedSettings loaded = read_file(path, problem);
    // Said, since the strip then starts as new and the user's own look seems lost.
    if (loaded.file_unusable) {
        const QString name = QDir::toNativeSeparators(path);
        if (QFileInfo(path).isFile())
            qCWarning(settings_log).noquote()
                << QStringLiteral("%1 cannot be used (%2): the defaults are used, and the file is "
                                  "kept as %3.bak before it is first replaced")
                       .arg(name, problem, QFileInfo(path).fileName());
        else
            qCWarning(settings_log).noquote()
                << QStringLiteral("%1 cannot be used (%2): the defaults are used, and it is left "
                                  "alone")
                       .arg(name, problem);
    }
    return loaded;
}

SettingsWrite write_settings_file(const QString& path, const SettingsRecord& record,
                                  bool keep_backup) {
    const QFileInfo target(path);
    if (const QString odd = not_regular(target); !odd.isEmpty())
        return {false, odd};
    if (target.exists() && !target.isWritable())
        return {false, QStringLiteral("%1 is read-only").arg(target.fileName())};
    if (keep_backup && target.exists()) {
        // The unusable file goes only once a copy of it is whole on disk.
        QFile broken;
        if (const QString error = open_regular(broken, path); !error.isEmpty())
            return {false, QStringLiteral("%1 cannot be read to keep a copy: %2")
                               .arg(target.fileName(), error)};
        const QByteArray bytes = broken.readAll();
        if (broken.error() != QFileDevice::NoError)
            return {false, QStringLiteral("%1 cannot be read to keep a copy: %2")
                               .arg(target.fileName(), broken.errorString())};
        const QFileInfo backup(path + QStringLiteral(".bak"));
        if (const auto kept = replace_file(backup, bytes, false); !kept)
            return {false, QStringLiteral("no copy of the unusable file could be kept as %1: %2")
                               .arg(backup.fileName(), kept.error)};
    }
    // the per-user folder is only made once there is something to keep in it
    QDir().mkpath(target.absolutePath());
    const std::string text = to_json_text(record);
    // a file in a folder we may not create files in can still be rewritten in place
    return replace_file(target, QByteArray::fromStdString(text), true);
}

} // namespace nowstrip
