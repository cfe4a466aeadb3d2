#pragma once

#include <QColor>
#include <QImage>

namespace nowstrip {

// The image with a centred drop shadow behind it, made by Qt's own QGraphicsDropShadowEffect so
// that it looks exactly like the effect on a live widget. Same size and device pixel ratio as
// `source`; whatever the shadow would spill beyond the image is cut off, so give the source
// enough transparent margin.
QImage with_drop_shadow(const QImage& source, qreal blur_radius, const QColor& color);

} // namespace nowstrip
