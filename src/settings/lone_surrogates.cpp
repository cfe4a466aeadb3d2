#include "lone_surrogates.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace nowstrip {

namespace {

// A noncharacter marks a stand-in: it is followed either by itself (a marker the file really
// held) or by a private-use character that names one of the 2048 surrogates.
constexpr std::uint32_t MARK = 0xFDD0;
constexpr std::uint32_t FIRST_STAND_IN = 0xE000;
// Must stay the UTF-8 form of MARK, as both passes search for these bytes.
constexpr char MARK_UTF8[] = "\xEF\xB7\x90";

bool is_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

bool is_high_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code unit of a "\uXXXX" escape starting at json[i], if there is one.
std::optional<std::uint32_t> escaped_unit(const std::string& json, std::size_t i) {
    // The length is tested first, so i may lie at the very end of the text, as it can when the
    // caller looks for a second escape.
    if (i + 6 > json.size() || json[i] != '\\' || json[i + 1] != 'u')
        return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const char c = json[k];
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

void append_escape(std::string& out, std::uint32_t unit) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += DIGITS[(unit >> shift) & 0xF];
}

// Three-byte UTF-8, also for surrogates (generalized UTF-8).
void append_three_bytes(std::string& out, std::uint32_t cp) {
    // Right only for 0x800 to 0xFFFF; 0xD800 becomes ED A0 80.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The code point of a three-byte sequence at text[i], if one starts there.
std::optional<std::uint32_t> three_byte_at(const std::string& text, std::size_t i) {
    if (i + 3 > text.size())
        return std::nullopt;
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
        return std::nullopt;
    return ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

std::string restored(const std::string& text) {
    if (text.find(MARK_UTF8) == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (three_byte_at(text, i) == MARK) {
            const auto next = three_byte_at(text, i + 3);
            if (next == MARK) {
                out += MARK_UTF8;
                i += 6;
                continue;
            }
            if (next && *next >= FIRST_STAND_IN && *next < FIRST_STAND_IN + 0x800) {
                append_three_bytes(out, 0xD800 + (*next - FIRST_STAND_IN));
                i += 6;
                continue;
            }
        }
        // Copying single bytes keeps other characters whole, because a continuation byte cannot
        // match the lead byte of a mark.
        out += text[i++];
    }
    return out;
}

} // namespace

// Only string contents are rewritten. Everything outside quotes is copied as it is, so malformed
// JSON stays malformed for the reader to refuse.
std::string shield_lone_surrogates(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    bool in_string = false;
    for (std::size_t i = 0; i < json.size();) {
        const char c = json[i];
        if (!in_string) {
            in_string = c == '"';
            out += c;
            ++i;
            continue;
        }
        // An escaped quote does not get here, since the last branch steps over it together with
        // its backslash.
        if (c == '"') {
            in_string = false;
            out += c;
            ++i;
        } else if (json.compare(i, 3, MARK_UTF8) == 0) {
            append_escape(out, MARK);
            append_escape(out, MARK);
            i += 3;
        } else if (c != '\\') {
            out += c;
            ++i;
        } else if (const auto unit = escaped_unit(json, i)) {
            const auto low = escaped_unit(json, i + 6);
            // Both halves are taken at once; visited separately, the low half would look unpaired.
            if (is_high_surrogate(*unit) && low && is_low_surrogate(*low)) {
                out.append(json, i, 12);
                i += 12;
            } else if (is_surrogate(*unit)) {
                append_escape(out, MARK);
                append_escape(out, FIRST_STAND_IN + (*unit - 0xD800));
                i += 6;
            } else if (*unit == MARK) {
                append_escape(out, MARK);
                append_escape(out, MARK);
                i += 6;
            } else {
                out.append(json, i, 6);
                i += 6;
            }
        } else {
            // any other escape, or a broken one the reader will refuse
            out.append(json, i, 2);
            i += 2;
        }
    }
    return out;
}

// Nesting is bounded by the loader's depth limit, so recursion is safe here.
void restore_lone_surrogates(SettingsRecord& value) {
    if (value.is_string()) {
        auto& text = value.get_ref<std::string&>();
        text = restored(text);
    } else if (value.is_array()) {
        for (auto& element : value)
            restore_lone_surrogates(element);
    } else if (value.is_object()) {
        // Keys cannot be changed in place, so the object is built anew, member by member in the
        // old order. It replaces value only after the loop, which is still walking the old one.
        SettingsRecord rebuilt = SettingsRecord::object();
        for (auto& [key, member] : value.items()) {
            restore_lone_surrogates(member);
            rebuilt[restored(key)] = std::move(member);
        }
        value = std::move(rebuilt);
    }
}

} // namespace nowstrip
