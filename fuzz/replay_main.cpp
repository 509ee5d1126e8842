// Runs a fuzz target once over every file of the directories named on the
// command line, so saved corpora and crash inputs are regression tests in
// the ordinary build, without libFuzzer. The first directory (the seed
// corpus) must hold at least one file; the others may be missing or empty.
#include <dirent.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_check.h"

static bool read_file(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

static std::vector<std::string> files_in(const std::string& directory) {
    std::vector<std::string> files;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return files;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name[0] == '.') continue;
        files.push_back(directory + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s CORPUS_DIR [MORE_DIRS...]\n", argv[0]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::string> files = files_in(argv[i]);
        if (i == 1 && files.empty()) {
            fprintf(stderr, "error: no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const std::string& path : files) {
            std::vector<uint8_t> bytes;
            if (!read_file(path, &bytes)) {
                fprintf(stderr, "error: cannot read %s\n", path.c_str());
                return 1;
            }
            fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    printf("%zu inputs replayed, none failed\n", replayed);
    return 0;
}
