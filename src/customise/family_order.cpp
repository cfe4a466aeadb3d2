#include "family_order.h"

#include <algorithm>
#include <string>

namespace nowstrip {

namespace {

// QString's own operator< compares UTF-16 code units, which puts characters beyond U+FFFF
// (surrogate pairs) before U+E000..U+FFFF; code points order them after.
bool code_point_less(const QString& a, const QString& b) {
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

} // namespace

QStringList menu_family_order(const QStringList& families) {
    QStringList names;
    for (const QString& family : families) {
        if (!names.contains(family))
            names << family;
    }
    std::sort(names.begin(), names.end(), code_point_less);
    return names;
}

} // namespace nowstrip
