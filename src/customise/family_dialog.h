#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace nowstrip {

inline constexpr const char* FAMILY_DIALOG_TITLE = "Other Font";

// Asks for any family the system or the fonts folder provides, opening at `current` (or the
// closest the system has); none when the user cancels. Modal over `parent`.
std::optional<QString> ask_family(QWidget* parent, const QString& current);

} // namespace nowstrip
