// Another program that holds a file open without sharing it, as a virus scanner or a file
// viewer can: nobody else may open it, for writing or for deleting, until it lets go.
//   nowstrip_hold_file <file> <release file>
// Prints "held" once it holds the file, and lets go once <release file> exists (or after two
// minutes, so a failed test leaves nothing behind).
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: nowstrip_hold_file <file> <release file>\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open: error %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    constexpr int LONGEST_MS = 120000;
    constexpr int PAUSE_MS = 100;
    for (int waited = 0; waited < LONGEST_MS; waited += PAUSE_MS) {
        if (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(PAUSE_MS);
    }
    CloseHandle(file);
    return 0;
}
