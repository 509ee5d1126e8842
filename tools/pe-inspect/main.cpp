// ombrix-pe-inspect FILE.exe: prints the report of report.h for a PE32+
// image; exit 0, or exit 1 with "error: ..." on standard error.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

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

// Reads the whole of path into *bytes; false when it cannot be opened or
// read to the end.
bool read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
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
