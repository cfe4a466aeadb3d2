#include "text_run.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nowstrip {

namespace {

bool is_right_to_left(QChar c) {
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// Cutting just after a space keeps kerning pairs whole inside a piece. In a right-to-left
// paragraph the cut goes before a right-to-left word where it can, which ends any left-to-right
// phrase before it: a phrase cut in two would show its halves swapped, each piece being laid
// out on its own.
qsizetype piece_end(const QString& text, qsizetype start, bool right_to_left) {
    const qsizetype limit = start + TextRun::PIECE_LENGTH;
    if (limit >= text.size())
        return text.size();
    for (qsizetype i = limit; right_to_left && i > limit - TextRun::PIECE_LENGTH / 4; --i) {
        if (text.at(i - 1) == QLatin1Char(' ') && is_right_to_left(text.at(i)))
            return i;
    }
    for (qsizetype i = limit; i > limit - TextRun::PIECE_LENGTH / 4; --i) {
        if (text.at(i - 1) == QLatin1Char(' '))
            return i;
    }
    // never split a surrogate pair
    return text.at(limit).isLowSurrogate() ? limit - 1 : limit;
}

} // namespace

TextRun::TextRun(const QString& text, const QFont& font)
    : text_(text)
    , font_(font)
    , right_to_left_(text.isRightToLeft()) {
    const QFontMetricsF metrics(font_);
    qreal x = 0;
    for (qsizetype start = 0; start < text_.size();) {
        const qsizetype end = piece_end(text_, start, right_to_left_);
        const qreal advance = metrics.horizontalAdvance(text_.mid(start, end - start));
        pieces_.push_back({start, end - start, x, advance});
        x += advance;
        start = end;
    }
    width_ = qRound(x);
    if (right_to_left_) {
        for (Piece& piece : pieces_)
            piece.x = x - piece.x - piece.advance;
        std::reverse(pieces_.begin(), pieces_.end());
    }
}

bool TextRun::matches(const QString& text, const QFont& font) const {
    return font == font_ && text == text_;
}

void TextRun::draw(QPainter& painter, qreal x, qreal y, qreal from, qreal to) const {
    // first piece whose right end lies beyond `from`
    auto it = std::partition_point(pieces_.begin(), pieces_.end(), [&](const Piece& piece) {
        return x + piece.x + piece.advance <= from;
    });
    painter.setFont(font_);
    // the painter's direction is the paragraph direction of each piece
    const Qt::LayoutDirection before = painter.layoutDirection();
    if (right_to_left_)
        painter.setLayoutDirection(Qt::RightToLeft);
    for (; it != pieces_.end() && x + it->x < to; ++it)
        painter.drawText(QPointF(x + it->x, y), text_.mid(it->start, it->length));
    painter.setLayoutDirection(before);
}

} // namespace nowstrip
