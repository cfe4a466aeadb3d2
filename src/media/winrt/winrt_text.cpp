/*
 * Converts in two calls, the first for the size and the second for the bytes, then deletes the
 * source string.
 */
#include "winrt_text.h"

#include <windows.h>

namespace nowstrip {

std::string take_utf8(HSTRING text) {
    UINT32 length = 0;
    const wchar_t* wide = WindowsGetStringRawBuffer(text, &length);
    std::string utf8;
    if (length > 0) {
        const int wide_length = static_cast<int>(length);
        // With the length given, no terminator is counted: a lone é gives 2.
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            utf8.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, utf8.data(), size, nullptr, nullptr);
        }
    }
    WindowsDeleteString(text);
    return utf8;
}

} // namespace nowstrip
