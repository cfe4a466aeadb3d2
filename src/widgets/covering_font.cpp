/*
 * Walks the text by code point and returns the wanted font unless some character needs the normal
 * weight; one such character moves the whole text to it, so the weights are not mixed.
 */
#include "covering_font.h"

#include <QFontMetrics>
#include <QSet>

#include <optional>

namespace nowstrip {

namespace {

// Characters that draw nothing of their own, so a font need not hold them.
bool needs_glyph(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

} // namespace

QFont covering_font(const QFont& wanted, const QString& text) {
    if (wanted.weight() == QFont::Normal)
        return wanted;
    const QFontMetrics metrics(wanted);
    QFont normal = wanted;
    normal.setWeight(QFont::Normal);
    std::optional<QFontMetrics> normal_metrics;
    QSet<char32_t> checked;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // A surrogate left without its partner keeps its own value and is skipped here by
        // category. The set makes a repeated character cost a lookup, not another font query.
        if (!needs_glyph(c) || checked.contains(c))
            continue;
        checked.insert(c);
        if (metrics.inFontUcs4(c))
            continue;
        // Built at the first missing character, so text the wanted font covers does not pay for
        // it.
        if (!normal_metrics)
            normal_metrics.emplace(normal);
        if (normal_metrics->inFontUcs4(c))
            return normal;
    }
    return wanted;
}

} // namespace nowstrip
