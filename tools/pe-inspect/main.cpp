// ombrix-pe-inspect FILE.exe: prints the report of report.h for a PE32+
// image; exit 0, or exit 1 with "error: ..." on standard error. Built for
// Linux and, into the zip for Windows, as ombrix-pe-inspect.exe: the same
// report, byte for byte.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "tools/pe-inspect/report.h"

namespace {

const char usage[] =
    "usage: ombrix-pe-inspect FILE.exe\n"
    "       ombrix-pe-inspect --help\n"
    "\n"
    "Reads a 64-bit Windows image (an executable ombrix-pack wrote, a stub\n"
    "image of its kit, any PE32+ file) and prints what it carries, one\n"
    "'key: value' line per item, in this order:\n"
    "  machine ... heap-commit        the headers\n"
    "  section                        each section: name, sizes, flags\n"
    "  import                         each imported DLL and function\n"
    "  certificate-table, certificate an Authenticode signature\n"
    "  constant: NAME=VALUE           a packed executable's constants: the\n"
    "                                 payload's place and size, its summary,\n"
    "                                 the extraction folder's template\n"
    "  resource                       each resource: type, name, language\n"
    "  version-*                      the version record and its texts\n"
    "  manifest-begin...manifest-end  the manifest, verbatim\n"
    "  icon-group, icon               the icons\n"
    "\n"
    "Exits with 0; with 1 and 'error: ...' when the file cannot be read or a\n"
    "part of it is malformed; with 2 for a wrong command line.\n";

#ifdef _WIN32
// Windows gives the arguments as UTF-16: a file of any name opens through
// its UTF-16 form, and the report's lines end in LF as on Linux.
std::wstring utf16_of(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring text(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &text[0], n);
    return text;
}

std::string utf8_of(const wchar_t* utf16) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, utf16, -1, &text[0], n, nullptr, nullptr);
    return text.c_str();
}

FILE* open_for_reading(const char* path) { return _wfopen(utf16_of(path).c_str(), L"rb"); }
#else
FILE* open_for_reading(const char* path) { return fopen(path, "rb"); }
#endif

// Reads the whole of path (UTF-8) into *bytes; false when it cannot be
// opened or read to the end.
bool read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = open_for_reading(path);
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// The whole run over UTF-8 arguments.
int inspect_main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return fflush(stdout) == 0 ? 0 : 1;
    }
    // "--" ends the options, for a file whose name starts with '-'.
    const char* path = argc == 3 && strcmp(argv[1], "--") == 0 ? argv[2] : argc == 2 ? argv[1] : nullptr;
    if (path == nullptr || (argc == 2 && path[0] == '-' && path[1] != '\0')) {
        fprintf(stderr, "usage: ombrix-pe-inspect FILE.exe (see --help)\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) {
        fprintf(stderr, "error: cannot read %s: %s\n", path, strerror(errno));
        return 1;
    }
    std::string report, error;
    if (!build_report(byte_view{bytes.data(), bytes.size()}, &report, &error)) {
        fprintf(stderr, "error: %s: %s\n", path, error.c_str());
        return 1;
    }
    fwrite(report.data(), 1, report.size(), stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) arguments.push_back(utf8_of(argv[i]));
    for (std::string& argument : arguments) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    DWORD mode;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) SetConsoleOutputCP(CP_UTF8);
    return inspect_main(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return inspect_main(argc, argv); }
#endif
