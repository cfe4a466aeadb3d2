/*
 * Paints the source through a temporary scene, because a graphics effect acts on an item or widget
 * and not on a bare image.
 */
#include "drop_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>

namespace nowstrip {

QImage with_drop_shadow(const QImage& source, qreal blur_radius, const QColor& color) {
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.fill(Qt::transparent);
    if (source.isNull())
        return result;

    QGraphicsScene scene;
    // The scene takes ownership of the item, and the item of its effect, so both go when the
    // function returns.
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(blur_radius);
    effect->setColor(color);
    effect->setOffset(0, 0);
    item->setGraphicsEffect(effect);
    scene.addItem(item);

    QPainter painter(&result);
    const QRectF area(QPointF(0, 0), source.deviceIndependentSize());
    scene.render(&painter, area, area);
    return result;
}

} // namespace nowstrip
