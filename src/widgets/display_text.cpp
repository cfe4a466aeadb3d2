#include "display_text.h"

namespace nowstrip {

namespace {

bool breaks_line(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool is_control(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

} // namespace

QString display_text(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !is_control(text.at(first).unicode()) &&
           !breaks_line(text.at(first).unicode()))
        ++first;
    // the usual case: nothing to change, and the text stays shared
    if (first == text.size())
        return text;

    QString shown = text.left(first);
    shown.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (breaks_line(c))
            shown += QLatin1Char(' ');
        else if (!is_control(c))
            shown += QChar(c);
    }
    return shown;
}

} // namespace nowstrip
