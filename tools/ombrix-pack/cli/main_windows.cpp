// ombrix-pack.exe: the packer on Windows (main.cpp). Windows hands the
// arguments over as UTF-16; the packer reads UTF-8.
#include <stdio.h>

#include <string>
#include <vector>

#include "ombrix-pack/cli/pack_run.h"
#include "ombrix-pack/host/windows_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments(static_cast<size_t>(argc));
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) {
        if (!utf8_of_checked(argv[i], &arguments[i])) {
            fprintf(stderr, "error: argument %d is not valid UTF-16 (an unpaired surrogate)\n", i);
            return 1;
        }
        pointers.push_back(&arguments[i][0]);
    }
    pointers.push_back(nullptr);
    return run_packer(argc, pointers.data(), payload_checked);
}
