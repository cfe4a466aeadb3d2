#include "app_icon.h"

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

} // namespace nowstrip
