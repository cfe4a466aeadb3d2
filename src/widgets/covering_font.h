#pragma once

#include <QFont>
#include <QString>

namespace nowstrip {

// The font to draw the text in: the given one, or the same at normal weight when the given
// weight would leave characters of the text as empty boxes that the normal weight can show.
// Qt's fallback for a missing character keeps the requested weight, so a family whose light
// face covers fewer scripts than its regular one (DejaVu Sans ExtraLight has no Hebrew) falls
// back to that same light face and draws boxes, where fontconfig would pick the regular face.
QFont covering_font(const QFont& wanted, const QString& text);

} // namespace nowstrip
