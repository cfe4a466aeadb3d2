#include "text_run.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

using nowstrip::TextRun;

namespace {

QFont row_font(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(bold ? 36 : 24);
    font.setWeight(bold ? QFont::Bold : QFont::Light);
    if (!bold)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QString repeated(const QString& part, int length) {
    QString text;
    while (text.size() < length)
        text += part;
    return text;
}

} // namespace

class TextRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void width_matches_the_metrics_data();
    void width_matches_the_metrics();
    void window_of_a_long_text_draws_like_the_whole();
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
    QCOMPARE(run.piece_count() <= 1, one_piece);
    QVERIFY(run.matches(text, row_font(bold)));
    QVERIFY(!run.matches(text, row_font(!bold)));
}

void TextRunTest::window_of_a_long_text_draws_like_the_whole() {
    const QString phrase = QStringLiteral("Quartet in A minor, second movement. ");
    const QString text = repeated(phrase, 4000 * phrase.size());
    const QFont font = row_font(true);
    const TextRun run(text, font);
    const int baseline = QFontMetrics(font).ascent();

    for (const qreal at : {0.0, 5000.0, 123456.0}) {
        QImage pieces(600, 50, QImage::Format_ARGB32_Premultiplied);
        QImage whole = pieces;
        pieces.fill(Qt::transparent);
        whole.fill(Qt::transparent);
        {
            QPainter painter(&pieces);
            painter.setPen(Qt::white);
            run.draw(painter, -at, baseline, 0, 600);
        }
        {
            QPainter painter(&whole);
            painter.setPen(Qt::white);
            painter.setFont(font);
            // only the stretch around the window, positioned as the whole text would place it
            const qsizetype first =
                static_cast<qsizetype>(at / QFontMetricsF(font).horizontalAdvance(phrase)) *
                phrase.size();
            const qreal x = QFontMetricsF(font).horizontalAdvance(text.left(first));
            painter.drawText(QPointF(x - at, baseline), text.mid(first, 200));
        }
        QImage blank = whole;
        blank.fill(Qt::transparent);
        QVERIFY(pieces != blank);
        QCOMPARE(pieces, whole);
    }
}

QTEST_MAIN(TextRunTest)
#include "text_run_test.moc"
