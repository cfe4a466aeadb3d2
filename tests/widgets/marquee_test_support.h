#pragma once

#include "marquee_label.h"
#include "marquee_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QString>
#include <QTimer>

namespace nowstrip::test {

inline const QString FAMILY = QStringLiteral("DejaVu Sans");

// One tick of the row's scroll clock, as the timer would deliver it.
inline void tick(MarqueeLabel& label, int times = 1) {
    for (int i = 0; i < times; ++i)
        MarqueeProbe::tick(label);
}

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace nowstrip::test
