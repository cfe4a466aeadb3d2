#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QWidget;

namespace nowstrip {

inline constexpr const char* SHORTCUT_DIALOG_TITLE = "Shortcut";

// Asks for the key combination that shows and hides the strip, opening at `current`. OK hands the
// combination (an empty one for none) to `take`, which answers why it cannot be had, or nothing
// once it is taken; a refusal is shown in the dialog, which stays open. Modal over `parent`.
void ask_shortcut(QWidget* parent, const QKeySequence& current,
                  const std::function<QString(const QKeySequence&)>& take);

} // namespace nowstrip
