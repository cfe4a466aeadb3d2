/*
 * Supplies one icon from the built-in resources and another painted at run time. The first tries
 * the SVG and falls back to PNG files at three sizes; the second repeats one drawing at each slot
 * size, so every pixmap is drawn sharp and not scaled from another.
 */
#include "app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nowstrip {

QIcon app_icon() {
    // Without the SVG icon engine or image plugin this icon is null.
    QIcon icon(QStringLiteral(":/nowstrip/nowstrip.svg"));
    if (!icon.isNull())
        return icon;
    QIcon prerendered;
    for (const int size : {32, 64, 256})
        prerendered.addFile(QStringLiteral(":/nowstrip/nowstrip-%1.png").arg(size),
                            QSize(size, size));
    return prerendered;
}

QIcon tray_icon_image() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap image(size, size);
        // A new pixmap's pixels are undefined, and the rounded corners leave some of them
        // unpainted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is laid out on a 16 by 16 grid. At size 32 a unit is 2 px, so the play mark
        // starts at (6, 8) and its tip is at (16, 16).
        const qreal unit = size / 16.0;
        QLinearGradient shade(0, 0, 0, size);
        shade.setColorAt(0, QColor(0x3a, 0x42, 0x56));
        shade.setColorAt(1, QColor(0x1c, 0x21, 0x30));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(0, 0, size, size), 3 * unit, 3 * unit);
        // The play mark on the left, the two text rows on the right, as on the strip.
        QPainterPath play;
        play.moveTo(3 * unit, 4 * unit);
        play.lineTo(8 * unit, 8 * unit);
        play.lineTo(3 * unit, 12 * unit);
        play.closeSubpath();
        painter.setBrush(Qt::white);
        painter.drawPath(play);
        painter.drawRoundedRect(QRectF(9.5 * unit, 4.5 * unit, 4 * unit, 2.5 * unit), unit, unit);
        painter.drawRoundedRect(QRectF(9.5 * unit, 9 * unit, 3 * unit, 2.5 * unit), unit, unit);
        // Ends painting before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

} // namespace nowstrip
