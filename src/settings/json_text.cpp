/*
 * Turns a settings record into one line of ASCII JSON. to_json_text hands an empty string to
 * append_value, which walks the record depth first and appends to that same string, so the text
 * grows strictly left to right. Keys and texts pass through append_string, which decodes UTF-8 and
 * escapes what is not printable ASCII. Reals pass through format_real, which can also be called by
 * itself.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace nowstrip {

namespace {

void append_hex4(std::string& out, std::uint32_t unit) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += DIGITS[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at text[i], advancing i. Anything malformed reads as U+FFFD, so
// the output stays valid whatever the record was given; a surrogate reads as itself.
std::uint32_t next_code_point(const std::string& text, std::size_t& i) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and pass the
    // ASCII test below.
    const auto byte = [&](std::size_t k) {
        return static_cast<unsigned char>(text[k]);
    };
    const unsigned char lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    std::uint32_t cp = 0;
    // The smallest code point that needs this many bytes. It catches overlong forms: C0 AF decodes
    // to 0x2F, below 0x80, and becomes U+FFFD.
    std::uint32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, lowest = 0x10000;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh on the next call: E2 41
        // gives U+FFFD and then "A".
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    // A lone surrogate read from a file is held in three bytes and written back as its escape.
    if (cp < lowest || cp > 0x10FFFF)
        return 0xFFFD;
    return cp;
}

void append_string(std::string& out, const std::string& text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Moves i on by at least one byte even for malformed input, so the loop ends.
        const std::uint32_t cp = next_code_point(text, i);
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (cp >= 0x20 && cp <= 0x7E) {
                out += static_cast<char>(cp);
            } else if (cp > 0xFFFF) {
                const std::uint32_t v = cp - 0x10000;
                append_hex4(out, 0xD800 + (v >> 10));
                append_hex4(out, 0xDC00 + (v & 0x3FF));
            } else {
                append_hex4(out, cp);
            }
        }
    }
    out += '"';
}

// Nesting is bounded by the loader's depth limit, so recursion is safe here.
void append_value(std::string& out, const SettingsRecord& value) {
    switch (value.type()) {
    case SettingsRecord::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            append_string(out, key);
            out += ": ";
            append_value(out, member);
        }
        out += '}';
        break;
    }
    case SettingsRecord::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            append_value(out, element);
        }
        out += ']';
        break;
    }
    case SettingsRecord::value_t::string:
        append_string(out, value.get_ref<const std::string&>());
        break;
    case SettingsRecord::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case SettingsRecord::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    // Kept apart from the signed case, since values above the int64_t maximum would not survive
    // that conversion.
    case SettingsRecord::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case SettingsRecord::value_t::number_float:
        out += format_real(value.get<double>());
        break;
    default:
        out += "null";
        break; // null, and the binary and discarded kinds a file never yields
    }
}

} // namespace

std::string format_real(double value) {
    // JSON has no spelling for these; null keeps the file readable.
    if (!std::isfinite(value))
        return "null";
    // The longest shortest-form double takes 24 characters, so the conversion fits. to_chars
    // ignores the locale and writes no terminating NUL.
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    // buffer holds the shortest round-trip digits as [-]d[.ddd]e(+|-)dd
    const std::string scientific(buffer, end);
    const std::size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    const int exponent = std::stoi(scientific.substr(e + 1));
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    // From here the value is digits, with a point after the first one, times ten to the exponent.
    std::string digits = mantissa;
    if (digits.size() > 1)
        digits.erase(1, 1); // the point after the first digit

    // 0.0001 (exponent -4) and 1e15 are still written out in full; 1e-05 and 1e+16 are the first
    // to take an exponent.
    if (exponent < -4 || exponent > 15) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            out += '0';
        return out + std::to_string(magnitude);
    }
    // 0.00123 has digits "123" and exponent -3, so two zeros follow the point.
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // The ".0" makes the number read back as a real instead of an integer. 1500 has digits "15"
    // and whole = 4, giving "1500.0"; negative zero gives "-0.0".
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0') + ".0";
    // 750.25 has digits "75025" and whole = 3, so the point goes after "750".
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string to_json_text(const SettingsRecord& value) {
    std::string out;
    append_value(out, value);
    return out;
}

} // namespace nowstrip
