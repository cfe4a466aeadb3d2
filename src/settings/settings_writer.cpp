#include "settings_writer.h"

#include "settings_file.h"
#include "settings_log.h"

#include <QDir>

namespace nowstrip {

SettingsWriter::SettingsWriter(QString settings_path)
    : path(std::move(settings_path)) {}

bool SettingsWriter::save(const SettingsRecord& record) {
    const SettingsWrite written = write_settings_file(path, record, keep_backup);
    if (written) {
        keep_backup = false;
        failure_.clear();
        return true;
    }
    // Every later change fails the same way: said once, not at each step of a slider.
    const QString reason =
        written.error.isEmpty() ? QStringLiteral("unknown error") : written.error;
    if (reason != failure_)
        qCWarning(settings_log).noquote() << QStringLiteral("Settings cannot be saved to %1: %2")
                                                 .arg(QDir::toNativeSeparators(path), reason);
    failure_ = reason;
    return false;
}

} // namespace nowstrip
