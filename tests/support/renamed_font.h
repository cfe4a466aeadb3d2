#pragma once

#include <QByteArray>
#include <QString>

// A copy of a TrueType/OpenType file whose naming table gives `family` as its family name, so a
// test can hold a font of any family (Debian ships none called "Arial"). Empty if the input is
// not an sfnt file with a naming table.
QByteArray with_family_name(const QByteArray& font, const QString& family);
