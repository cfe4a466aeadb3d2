/*
 * Gives a copy of an sfnt font another family name by appending a new naming table and pointing
 * the table directory at it. Nothing before the end of the font moves, so the offsets of the other
 * tables stay valid. Numbers are written byte by byte, high byte first, as the format requires on
 * any machine.
 */
#include "renamed_font.h"

#include <QList>
#include <QPair>

namespace {

quint16 read_u16(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    // Plain char may be signed, and a byte above 127 would then spill into the high half; uchar
    // prevents that.
    return quint16(p[0] << 8 | p[1]);
}

void put_u16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

void set_u32(QByteArray& data, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        data[at + i] = char(value >> (24 - 8 * i));
}

QByteArray utf16_be(const QString& text) {
    QByteArray out;
    for (QChar c : text)
        put_u16(out, c.unicode());
    return out;
}

// A format 0 naming table with Windows Unicode (3, 1, en-US) records only.
QByteArray naming_table(const QString& family) {
    // The ids ascend because the format wants its records sorted. Id 6 is the PostScript name,
    // which may not contain spaces.
    const QList<QPair<quint16, QString>> names{{1, family},
                                               {2, QStringLiteral("Regular")},
                                               {3, family + QStringLiteral(" test fixture")},
                                               {4, family},
                                               {6, QString(family).remove(QLatin1Char(' '))}};
    QByteArray records;
    QByteArray strings;
    for (const auto& [id, text] : names) {
        const QByteArray encoded = utf16_be(text);
        put_u16(records, 3);
        put_u16(records, 1);
        put_u16(records, 0x0409);
        put_u16(records, id);
        put_u16(records, quint16(encoded.size()));
        // This is the string's offset, so it is taken before the text is appended. For the family
        // "Arial" the first record has length 10 and offset 0, the second length 14 and offset 10.
        put_u16(records, quint16(strings.size()));
        strings += encoded;
    }
    QByteArray table;
    put_u16(table, 0);
    put_u16(table, quint16(names.size()));
    // The strings start after the 6-byte header and five 12-byte records, at 66.
    put_u16(table, quint16(6 + records.size()));
    return table + records + strings;
}

} // namespace

QByteArray with_family_name(const QByteArray& font, const QString& family) {
    if (font.size() < 12)
        return {};
    const int tables = read_u16(font, 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (record + 16 > font.size())
            return {};
        if (font.mid(record, 4) != "name")
            continue;
        // The old table stays where it was, unreferenced; the new one goes at the end.
        QByteArray out = font;
        // Tables begin on 4-byte boundaries: a font of 1001 bytes gets three zeros and the table
        // starts at 1004.
        while (out.size() % 4 != 0)
            out.append('\0');
        const QByteArray table = naming_table(family);
        set_u32(out, record + 8, quint32(out.size()));
        set_u32(out, record + 12, quint32(table.size()));
        out += table;
        while (out.size() % 4 != 0)
            out.append('\0');
        return out;
    }
    return {};
}
