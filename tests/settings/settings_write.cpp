// Writes a settings file as the program does: the record read from <in>, with each key=value
// (a JSON value) set, written to <out>. Lets a test compare another build's file byte for byte.
//   nowstrip_settings_write <in> <out> [key=value...]

#include "settings_file.h"

#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: nowstrip_settings_write <in> <out> [key=value...]\n", stderr);
        return 2;
    }
    nowstrip::SettingsRecord record =
        nowstrip::read_settings_file(QString::fromLocal8Bit(argv[1])).record;
    for (int i = 3; i < argc; ++i) {
        const std::string pair = argv[i];
        const auto equals = pair.find('=');
        if (equals == std::string::npos)
            return 2;
        const auto value = nlohmann::ordered_json::parse(pair.substr(equals + 1), nullptr, false);
        if (value.is_discarded())
            return 2;
        record[pair.substr(0, equals)] = value;
    }
    return nowstrip::write_settings_file(QString::fromLocal8Bit(argv[2]), record) ? 0 : 1;
}
