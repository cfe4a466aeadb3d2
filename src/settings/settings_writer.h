#pragma once

#include "settings_record.h"

#include <QString>

namespace nowstrip {

// Saves one settings file and tells when that fails: once on stderr (the category
// "nowstrip.settings") for each run of failures or change of reason, and through failure() until a
// save succeeds, so the menu can say it.
class SettingsWriter {
public:
    explicit SettingsWriter(QString path);

    // The file read at start could not be used: it is kept as "<path>.bak" before it is first
    // replaced.
    void keep_backup_first(bool keep) { keep_backup = keep; }
    bool save(const SettingsRecord& record);
    // Why the last save failed; empty once one has succeeded.
    const QString& failure() const { return failure_; }

private:
    QString path;
    bool keep_backup = false;
    QString failure_;
};

} // namespace nowstrip
