#pragma once

#include "settings_record.h"
#include "settings_writer.h"

#include <QPoint>
#include <QString>

#include <string_view>

namespace nowstrip {

// The strip's settings: the record read from the settings file in a folder, and when it is written
// back. A change is written at once when committed; one made live (a slider step) waits for the
// commit, or for save_unsaved before the strip ends.
class SettingsStore {
public:
    // Reads the file now; an unusable one is kept as a backup before it is first replaced.
    explicit SettingsStore(const QString& folder);

    const SettingsRecord& record() const { return current; }
    const QString& path() const { return file_path; }
    // Why the last save failed; empty while saving works.
    QString failure() const { return writer.failure(); }

    void set(std::string_view key, const SettingsRecord& value, bool commit);
    void erase(std::string_view key, bool commit);
    // The window's width changed live and is not in the record yet.
    void mark_width_unsaved() { unsaved_width = true; }
    // The record takes where the strip stands and how wide it is.
    void remember_geometry(QPoint at, int width);
    void save();
    // Saves what changed since the last save, if anything. A width changed live is first taken
    // with where the strip stands now.
    void save_unsaved(QPoint at, int width);

private:
    QString file_path;
    SettingsRecord current;
    SettingsWriter writer{file_path};
    // Changed, or saving failed, and not written yet.
    bool unsaved = false;
    bool unsaved_width = false;
};

} // namespace nowstrip
