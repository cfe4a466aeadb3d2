/*
 * Compares TextRun, which holds a line of text as one or more pieces, with Qt's own measuring and
 * drawing. Each check has a companion slot that fills a table, and Qt Test runs the check once per
 * row with the values QFETCH reads back by column name. One check compares width, piece count and
 * font matching. The other two paint the same text through the run and through QPainter::drawText
 * onto transparent images and demand equal pixels, one for a window into a very long text, the
 * other for a whole line.
 */
#include "text_run.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

using nowstrip::TextRun;

namespace {

// The light font adds half a pixel after each character, so a long text gathers a large fractional
// part: 5004 characters carry 2502 pixels of spacing alone, and rounding per piece would show in
// the width.
QFont row_font(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(bold ? 36 : 24);
    font.setWeight(bold ? QFont::Bold : QFont::Light);
    if (!bold)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// Appends whole copies only, so the result may run past the length: 18 characters repeated to 5000
// give 278 copies, 5004 characters. The part must not be empty, or the loop would not end.
QString repeated(const QString& part, int length) {
    QString text;
    while (text.size() < length)
        text += part;
    return text;
}

} // namespace

// Qt Test finds these slots by name: one ending in _data is called before the slot whose name it
// extends, so both names must change together.
class TextRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void width_matches_the_metrics_data();
    void width_matches_the_metrics();
    void window_of_a_long_text_draws_like_the_whole_data();
    void window_of_a_long_text_draws_like_the_whole();
    void pieces_read_in_order_data();
    void pieces_read_in_order();
};

void TextRunTest::width_matches_the_metrics_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("one_piece");

    QTest::newRow("empty") << QString() << true << true;
    QTest::newRow("title") << QStringLiteral("AVATAR To Tell, Wave") << true << true;
    QTest::newRow("spaced artist") << QStringLiteral("Ensemble Vivace") << false << true;
    QTest::newRow("longest single piece")
        << repeated(QStringLiteral("x"), TextRun::PIECE_LENGTH) << true << true;
    // a cut inside a surrogate pair would measure two broken halves
    QTest::newRow("astral characters, no spaces")
        << repeated(QStringLiteral("\U0001D11E\U0001D160"), 3 * TextRun::PIECE_LENGTH + 1) << true
        << false;
    QTest::newRow("many words") << repeated(QStringLiteral("lorem ipsum dolor "), 5000) << false
                                << false;
}

void TextRunTest::width_matches_the_metrics() {
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(bool, one_piece);

    const TextRun run(text, row_font(bold));
    QCOMPARE(run.width(), QFontMetrics(row_font(bold)).horizontalAdvance(text));
    // An empty text passes whether the run keeps no piece or one.
    QCOMPARE(run.piece_count() <= 1, one_piece);
    QVERIFY(run.matches(text, row_font(bold)));
    QVERIFY(!run.matches(text, row_font(!bold)));
}

void TextRunTest::window_of_a_long_text_draws_like_the_whole_data() {
    QTest::addColumn<QString>("phrase");
    QTest::newRow("left to right") << QStringLiteral("Quartet in A minor, second movement. ");
    QTest::newRow("right to left") << QStringLiteral("רביעייה בלה מינור, פרק שני. ");
    QTest::newRow("arabic, joined letters")
        << QStringLiteral("رباعية في لا الصغير، الحركة الثانية. ");
}

void TextRunTest::window_of_a_long_text_draws_like_the_whole() {
    QFETCH(QString, phrase);
    // The length is an exact multiple of the phrase, so this gives exactly 4000 copies, which the
    // width computed below relies on.
    const QString text = repeated(phrase, 4000 * phrase.size());
    const bool rtl = text.isRightToLeft();
    const QFont font = row_font(true);
    const TextRun run(text, font);
    QCOMPARE(run.right_to_left(), rtl);
    const int baseline = QFontMetrics(font).ascent();
    const QFontMetricsF metrics(font);
    // Qt shapes a very long line in items of a few thousand characters, cut anywhere, which
    // changes the joined Arabic letters at the cuts; so the whole is measured as its phrases
    const qreal phrase_width = metrics.horizontalAdvance(phrase);
    const qreal whole_width = 4000 * phrase_width;

    for (const qreal at : {0.0, 5000.0, 123456.0}) {
        QImage pieces(600, 50, QImage::Format_ARGB32_Premultiplied);
        // The copy shares its size and format; each image is then filled, as a new QImage holds
        // uninitialised pixels.
        QImage whole = pieces;
        pieces.fill(Qt::transparent);
        whole.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&pieces);
            painter.setPen(Qt::white);
            run.draw(painter, -at, baseline, 0, 600);
        }
        {
            QPainter painter(&whole);
            painter.setPen(Qt::white);
            painter.setFont(font);
            painter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            // only a stretch of whole phrases around the window, placed as the whole text would
            // place it: from the left for a left-to-right text, from the right otherwise
            const qsizetype skipped =
                static_cast<qsizetype>((rtl ? whole_width - at - 600 : at) / phrase_width);
            // Steps one phrase back for a margin, but not below the start. With phrases 700 wide
            // and at 5000, 7 are skipped and 6 left out, so the stretch starts at 4200 and is
            // drawn at -800.
            const qsizetype phrases = std::max<qsizetype>(0, skipped - 1);
            const QString stretch = text.mid(phrases * phrase.size(), 5 * phrase.size());
            const qreal before = phrases * phrase_width;
            // Near the end of the text mid() returns fewer than five phrases, so the real count is
            // used. Right to left, with phrases 500 wide and at 0, 3997 are left out, 3 remain,
            // and x is 2000000 - 1998500 - 1500 = 0.
            const qreal x =
                rtl ? whole_width - before - stretch.size() / phrase.size() * phrase_width : before;
            painter.drawText(QPointF(x - at, baseline), stretch);
        }
        QImage blank = whole;
        blank.fill(Qt::transparent);
        // Two empty images would be equal too, so the reference must show something first.
        QVERIFY(pieces != blank);
        QCOMPARE(pieces, whole);
    }
}

void TextRunTest::pieces_read_in_order_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right_to_left");

    QTest::newRow("left to right")
        << repeated(QStringLiteral("one two three four five "), 700) << false;
    QTest::newRow("hebrew") << repeated(QStringLiteral("אחת שתיים שלוש ארבע חמש "), 700) << true;
    QTest::newRow("arabic") << repeated(QStringLiteral("واحد اثنان ثلاثة أربعة خمسة "), 700)
                            << true;
    // the first strong character decides the paragraph, as QString::isRightToLeft does
    QTest::newRow("hebrew paragraph with latin words and numbers")
        << repeated(QStringLiteral("שיר 12 Live at Wembley (1986) הקלטה "), 700) << true;
    // cut between two latin words, the right-to-left pieces would swap them
    QTest::newRow("hebrew paragraph with long latin phrases")
        << repeated(QStringLiteral("שיר Live at the Royal Albert Hall in London, 1986 "), 700)
        << true;
    QTest::newRow("latin paragraph with hebrew words")
        << repeated(QStringLiteral("Track 12 שיר השירים (1986) live "), 700) << false;
}

void TextRunTest::pieces_read_in_order() {
    QFETCH(QString, text);
    QFETCH(bool, right_to_left);

    const QFont font = row_font(true);
    const TextRun run(text, font);
    // Fewer pieces would hardly test their order; the rows' 700 characters or more are there to
    // reach three.
    QVERIFY(run.piece_count() >= 3);
    QCOMPARE(run.right_to_left(), right_to_left);
    const int baseline = QFontMetrics(font).ascent();

    // the run in pieces against one drawText of the whole line
    QImage pieces(run.width() + 20, 50, QImage::Format_ARGB32_Premultiplied);
    QImage whole = pieces;
    pieces.fill(Qt::transparent);
    whole.fill(Qt::transparent);
    {
        QPainter painter(&pieces);
        painter.setPen(Qt::white);
        // Starting at 10 in an image 20 wider than the run leaves 10 pixels on either side for
        // glyphs that reach past their advance.
        run.draw(painter, 10, baseline, 0, pieces.width());
    }
    {
        QPainter painter(&whole);
        painter.setPen(Qt::white);
        painter.setFont(font);
        // The direction comes from the row, not from the run, so the reference stays independent
        // of what is tested.
        painter.setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(QPointF(10, baseline), text);
    }
    // Swapped pieces would keep the same total width; only the pixels show their order.
    QCOMPARE(pieces, whole);
}

// Creates the application object that fonts need, then runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TextRunTest)
#include "text_run_test.moc"
