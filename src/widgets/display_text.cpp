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

// The quick first test, made for every character of every snapshot.
bool may_change(char16_t c) {
    if (c >= 0x20 && c < 0x7f)
        return false;
    if (c >= 0xa0)
        return c == 0x2028 || c == 0x2029;
    return true;
}

} // namespace

QString display_text(const QString& text) {
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype first = 0;
    while (first < text.size() && !may_change(data[first]))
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
