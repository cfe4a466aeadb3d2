#pragma once

#include <QStringList>

namespace nowstrip {

// The names without repeats, ascending by Unicode code point (no locale, no case folding).
QStringList menu_family_order(const QStringList& families);

} // namespace nowstrip
