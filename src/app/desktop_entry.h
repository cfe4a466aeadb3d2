#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nowstrip {

// The Exec value that runs `program` with no arguments, quoted and escaped as desktop entries
// want it, so that a path with spaces, quotes, dollars or percents runs as itself. None for a
// path a desktop entry cannot hold (control characters).
std::optional<QString> exec_value(const QString& program);

// The program a desktop entry's [Desktop Entry] group runs: Exec's first argument, unescaped.
// None when there is no Exec, or when the entry is Hidden (removed, to the autostart rules).
std::optional<QString> entry_program(const QByteArray& entry);

} // namespace nowstrip
