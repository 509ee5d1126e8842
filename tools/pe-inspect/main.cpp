// ombrix-pe-inspect FILE.exe: prints the report of report.h for a PE32+
// image; exit 0, or exit 1 with "error: ..." on standard error.
#include <stdio.h>

#include <string>
#include <vector>

#include "tools/pe-inspect/report.h"

namespace {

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
    if (argc != 2) {
        fprintf(stderr, "usage: ombrix-pe-inspect FILE.exe\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!read_whole_file(argv[1], &bytes)) {
        fprintf(stderr, "error: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string report, error;
    if (!build_report(byte_view{bytes.data(), bytes.size()}, &report, &error)) {
        fprintf(stderr, "error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    fwrite(report.data(), 1, report.size(), stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
