// libFuzzer target: any bytes as a settings file, loaded, read through every reader, written and
// loaded again. Whatever loads must write back to ASCII that loads to the same record.
#include "json_text.h"
#include "settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nowstrip;
    const auto loaded = parse_settings(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* key : {"x", "y", "width"})
        (void)setting_int(loaded.record, key);
    for (const char* key : {"scale", "artist_scale", "title_scale", "opacity"})
        (void)setting_real(loaded.record, key);
    (void)setting_text(loaded.record, "color");
    (void)setting_text(loaded.record, "font");
    (void)setting_flag(loaded.record, "always_on_top");

    const std::string text = to_json_text(loaded.record);
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            std::abort();
    const auto again = parse_settings(text);
    if (again.file_unusable || again.record != loaded.record || to_json_text(again.record) != text)
        std::abort();
    return 0;
}
