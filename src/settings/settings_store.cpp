#include "settings_store.h"

#include "settings_file.h"

#include <QDir>

namespace nowstrip {

SettingsStore::SettingsStore(const QString& folder)
    : file_path(QDir(folder).filePath(QString::fromLatin1(SETTINGS_FILE))) {
    LoadedSettings loaded = read_settings_file(file_path);
    current = std::move(loaded.record);
    writer.keep_backup_first(loaded.file_unusable);
}

void SettingsStore::set(std::string_view key, const SettingsRecord& value, bool commit) {
    current[std::string(key)] = value;
    if (commit)
        save();
    else
        unsaved = true;
}

void SettingsStore::erase(std::string_view key, bool commit) {
    current.erase(std::string(key));
    if (commit)
        save();
    else
        unsaved = true;
}

void SettingsStore::remember_geometry(QPoint at, int width) {
    unsaved_width = false;
    unsaved = true;
    current[WIDTH_KEY] = width;
    current[X_KEY] = at.x();
    current[Y_KEY] = at.y();
}

void SettingsStore::save() {
    // Present, in whole pixels, as the file has always had them; a whole number the user set stays
    // as it is, even where the window cannot follow it.
    for (const char* key : {WIDTH_KEY, X_KEY, Y_KEY})
        if (!current.contains(key) || !current[key].is_number_integer())
            current[key] = setting_int(current, key);
    // One that failed is tried again before the strip ends.
    unsaved = !writer.save(current);
}

void SettingsStore::save_unsaved(QPoint at, int width) {
    if (!unsaved && !unsaved_width)
        return;
    if (unsaved_width)
        remember_geometry(at, width);
    save();
}

} // namespace nowstrip
