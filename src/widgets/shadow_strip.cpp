/*
 * Paints text and shadow from cached images, rebuilt only when the look changes. Callers set the
 * look first, then paint; paint works out which stretch of the endless strip the row shows and
 * asks for its tiles from left to right. A missing tile is rendered with its surroundings,
 * blurred, cropped and trimmed, and may push out the one unused for longest.
 */
#include "shadow_strip.h"

#include "drop_shadow.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nowstrip {

namespace {

// The blur reaches far past its nominal radius before it fades to nothing, so a tile is rendered
// with this much of its neighbours' text on each side for its edges to come out right.
int blur_margin(qreal blur_radius) {
    // A radius of 20 gives 2 * 30 = 60 logical pixels on each side.
    return 2 * static_cast<int>(std::ceil(blur_radius * 1.5));
}

// Bounds of the pixels with any alpha, widened to whole logical pixels.
QRect visible_bounds(const QImage& image, int step) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {};
    // With step 2, columns 3 to 6 widen to 2 to 7. The origin then falls on a whole logical pixel
    // when the device pixel ratio is an integer.
    left -= left % step;
    top -= top % step;
    right = std::min(image.width() - 1, right + step - 1 - right % step);
    bottom = std::min(image.height() - 1, bottom + step - 1 - bottom % step);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Runs are compared by pointer, so a newly measured run counts as a new look even with equal text.
bool ShadowStrip::Look::operator==(const Look& other) const {
    return run == other.run && color == other.color && shadow_color == other.shadow_color &&
           blur_radius == other.blur_radius && height == other.height &&
           device_pixel_ratio == other.device_pixel_ratio && period == other.period &&
           (period > 0 || width == other.width);
}

void ShadowStrip::set_look(const Look& look) {
    if (look == look_)
        return;
    look_ = look;
    tiles_.clear();
}

int ShadowStrip::tile_count() const {
    if (look_.period <= 0)
        return 1;
    // Rounded up: a period of 680 makes 3 tiles, of 256, 256 and 168 pixels.
    return (look_.period + TILE_WIDTH - 1) / TILE_WIDTH;
}

int ShadowStrip::tile_width(int index) const {
    if (look_.period <= 0)
        return look_.width;
    return std::min(TILE_WIDTH, look_.period - index * TILE_WIDTH);
}

void ShadowStrip::paint(QPainter& painter, int offset, int width) {
    if (!look_.run || look_.run->text().isEmpty() || width <= 0 || look_.height <= 0)
        return;
    if (look_.period <= 0) {
        const Tile& still = tile(0, 1);
        if (!still.image.isNull())
            painter.drawImage(still.origin, still.image);
        return;
    }
    const int count = tile_count();
    // Beyond the row's width in tiles there may be one cut at the edge and the narrow last one of
    // a period. Too small a capacity would evict tiles still in view and render them again on
    // every frame.
    const int capacity = std::min(count, (width + TILE_WIDTH - 1) / TILE_WIDTH + 3);
    // The second modulo handles a positive offset, where % gives a negative result. Offset 50 with
    // period 680 gives start 630: tile 2 is drawn at x = 512 - 630 = -118, and tile 0 follows at x
    // = 50.
    const int start = ((-offset) % look_.period + look_.period) % look_.period;
    int index = start / TILE_WIDTH;
    for (int x = index * TILE_WIDTH - start; x < width;) {
        const Tile& part = tile(index, capacity);
        if (!part.image.isNull())
            painter.drawImage(part.origin + QPointF(x, 0), part.image);
        x += tile_width(index);
        index = (index + 1) % count;
    }
}

// The reference holds only until the next call, since adding or erasing a tile can move the
// others; paint draws each tile before asking for the next.
const ShadowStrip::Tile& ShadowStrip::tile(int index, int capacity) {
    ++clock_;
    auto found = std::find_if(tiles_.begin(), tiles_.end(),
                              [index](const Tile& held) { return held.index == index; });
    if (found != tiles_.end()) {
        found->last_used = clock_;
        return *found;
    }
    if (static_cast<int>(tiles_.size()) >= capacity) {
        auto oldest =
            std::min_element(tiles_.begin(), tiles_.end(), [](const Tile& a, const Tile& b) {
                return a.last_used < b.last_used;
            });
        tiles_.erase(oldest);
    }
    tiles_.push_back(build(index));
    tiles_.back().last_used = clock_;
    ++built_;
    return tiles_.back();
}

ShadowStrip::Tile ShadowStrip::build(int index) const {
    const TextRun& run = *look_.run;
    const int margin = blur_margin(look_.blur_radius);
    const int left = look_.period > 0 ? index * TILE_WIDTH : 0;
    const int width = tile_width(index);
    const qreal dpr = look_.device_pixel_ratio;

    QImage source(
        QSize(qCeil((width + 2 * margin) * dpr), qCeil((look_.height + 2 * margin) * dpr)),
        QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(dpr);
    source.fill(Qt::transparent);
    {
        QPainter painter(&source);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(look_.color);
        // From here on x is a position in the strip: the tile's left edge lands just inside the
        // margin.
        painter.translate(margin - left, margin);
        const int baseline = QFontMetrics(run.font()).ascent();
        const qreal from = left - margin;
        const qreal to = left + width + margin;
        if (look_.period > 0) {
            // every copy of the periodic strip that reaches into the tile or its margins
            const int period = look_.period;
            // Floor, not truncation, since the quotient can be negative. For run width 600, period
            // 680 and margin 60, tile 2 covers 452 to 740 with its margins: copies -1 and 0 are
            // tried, and copy 1, starting at 680, adds its shadow to the tile's right edge.
            int copy = static_cast<int>(std::floor((from - run.width()) / period));
            for (; copy * qreal(period) < to; ++copy)
                run.draw(painter, qreal(copy) * period, baseline, from, to);
        } else {
            run.draw(painter, 0, baseline, from, to);
        }
    }

    const QImage shadowed = with_drop_shadow(source, look_.blur_radius, look_.shadow_color);
    const int inset = qRound(margin * dpr);
    const QImage cropped =
        shadowed.copy(inset, inset, qCeil(width * dpr), qCeil(look_.height * dpr));

    Tile made;
    made.index = index;
    const QRect shown = visible_bounds(cropped, std::max(1, qRound(dpr)));
    // A tile with nothing to show is still cached, with a null image that paint skips, so a blank
    // stretch is not rendered again while it is held.
    if (shown.isEmpty())
        return made;
    made.image = cropped.copy(shown);
    made.image.setDevicePixelRatio(dpr);
    made.origin = QPointF(shown.x() / dpr, shown.y() / dpr);
    return made;
}

} // namespace nowstrip
