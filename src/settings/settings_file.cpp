#include "settings_file.h"

#include "json_text.h"
#include "lone_surrogates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

LoadedSettings read_settings_file(const QString& path) {
    if (!QFileInfo::exists(path))
        return {DEFAULT_SETTINGS, false};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unusable();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unusable();
    return parse_settings(bytes.toStdString());
}

bool write_settings_file(const QString& path, const SettingsRecord& record, bool keep_backup) {
    if (keep_backup && QFileInfo(path).isFile()) {
        const QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::copy(path, backup);
    }
    // the per-user folder is only made once there is something to keep in it
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // a file in a folder we may not create files in can still be rewritten in place
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = to_json_text(record);
    // A short write (a full disk, a size limit) reports no error of its own: never commit it.
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace nowstrip
