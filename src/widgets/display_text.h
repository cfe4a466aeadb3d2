#pragma once

#include <QString>

namespace nowstrip {

// A title or artist as one row shows it: every line break (CR LF counting as one) and tab becomes
// a space, since a row has one line and would otherwise run the words together; other control
// characters, which have no glyph and no meaning on one line, are dropped.
QString display_text(const QString& text);

} // namespace nowstrip
