#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QPainter;

namespace nowstrip {

// One line of text in one font, measured once and drawn piece by piece: a long text is cut into
// short pieces so that drawing a narrow window of it shapes only the few pieces that cross it,
// whatever the length of the whole. A right-to-left text (by its paragraph direction) lays its
// pieces out from the right, its first piece rightmost, each drawn right to left.
class TextRun {
public:
    // Longest piece, in characters; a text no longer than this is one piece, measured and drawn
    // exactly as a single drawText would.
    static constexpr int PIECE_LENGTH = 256;

    TextRun() = default;
    TextRun(const QString& text, const QFont& font);

    bool matches(const QString& text, const QFont& font) const;
    const QString& text() const { return text_; }
    const QFont& font() const { return font_; }
    // Horizontal advance rounded to whole pixels, as QFontMetrics::horizontalAdvance gives it.
    int width() const { return width_; }
    int piece_count() const { return static_cast<int>(pieces_.size()); }
    bool right_to_left() const { return right_to_left_; }

    // Draws the pieces that reach into [from, to), with the run's left end at x on baseline y.
    void draw(QPainter& painter, qreal x, qreal y, qreal from, qreal to) const;

private:
    struct Piece {
        qsizetype start = 0;
        qsizetype length = 0;
        qreal x = 0; // left end, from the run's left end
        qreal advance = 0;
    };

    QString text_;
    QFont font_;
    std::vector<Piece> pieces_; // by x
    int width_ = 0;
    bool right_to_left_ = false;
};

} // namespace nowstrip
