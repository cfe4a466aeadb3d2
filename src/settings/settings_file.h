#pragma once

#include "settings_record.h"

#include <QString>

namespace nowstrip {

struct LoadedSettings {
    SettingsRecord record;
    // A file was there but could not be used; it is kept as a backup before it is first replaced.
    // Something there that is not a regular file (a folder, a FIFO, a device) is unusable too, and
    // is never read, replaced or moved.
    bool file_unusable = false;
};

// How a write went, and why it failed, in words for the user.
struct SettingsWrite {
    bool ok = false;
    QString error;

    explicit operator bool() const { return ok; }
};

// Nesting deeper than this is refused (the defaults are used), so no file can exhaust the stack.
inline constexpr int MAX_SETTINGS_DEPTH = 512;

// The defaults, overlaid in the file's order by the members of the file's top-level object.
// A missing, unreadable or malformed file, or one whose top level is not an object, gives the
// defaults.
LoadedSettings read_settings_file(const QString& path);
LoadedSettings parse_settings(const std::string& text);

// Writes the record through a temporary file that replaces the old one, so a failed write leaves
// the previous file whole; a missing folder is created first. With keep_backup the existing
// file is first copied to "<path>.bak", and nothing is replaced unless that copy is whole on disk.
// Refuses, touching nothing, where the path is not a regular file.
SettingsWrite write_settings_file(const QString& path, const SettingsRecord& record,
                                  bool keep_backup = false);

} // namespace nowstrip
