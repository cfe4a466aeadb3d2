#pragma once

#include "text_run.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <memory>
#include <vector>

class QPainter;

namespace nowstrip {

// Text with its drop shadow, rendered once and kept as images so that painting it again, at the
// same or another scroll position, only blends pixels. A still text is one image as wide as the
// row. A scrolling text repeats with `period`; it is cut into tiles of TILE_WIDTH over one
// period, built when they first come into view, and only as many are kept as fit on screen.
class ShadowStrip {
public:
    static constexpr int TILE_WIDTH = 256;

    struct Look {
        std::shared_ptr<const TextRun> run;
        QColor color;
        QColor shadow_color;
        qreal blur_radius = 0;
        int height = 0;
        qreal device_pixel_ratio = 1;
        int period = 0; // 0: still, drawn once from the left edge
        int width = 0;  // of the row; only a still text depends on it

        bool operator==(const Look& other) const;
    };

    // Keeps the images only while the look stays the same.
    void set_look(const Look& look);
    // Paints the row `width` pixels wide, the first copy of the text starting at x = offset.
    void paint(QPainter& painter, int offset, int width);

    int cached_tiles() const { return static_cast<int>(tiles_.size()); }
    int built_tiles() const { return built_; }

private:
    struct Tile {
        int index = 0;
        QImage image; // trimmed to the pixels that show
        QPointF origin;
        quint64 last_used = 0;
    };

    int tile_count() const;
    int tile_width(int index) const;
    const Tile& tile(int index, int capacity);
    Tile build(int index) const;

    Look look_;
    std::vector<Tile> tiles_;
    quint64 clock_ = 0;
    int built_ = 0;
};

} // namespace nowstrip
