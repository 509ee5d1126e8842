// ombrix-pack.exe: the packer on Windows (main.cpp). Windows hands the
// arguments over as UTF-16; the packer reads UTF-8.
#include <stdio.h>

#include <string>
#include <vector>

#include "ombrix-pack/cli/option_table.h"
#include "ombrix-pack/cli/pack_run.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/windows_text.h"

namespace {

// Started from Explorer, the packer has a console window of its own, which
// would close with the usage before anyone read it: it says what the tool
// is and waits for a key. From a shell, a missing module is an error as on
// Linux.
int show_usage_until_key() {
    printf("%s\nombrix-pack is a command-line tool: run it from a Command Prompt or PowerShell,\n"
           "for example: ombrix-pack.exe -o MyApp.exe MyApp.dll MyApp-files\n\n"
           "Press any key to close this window.\n",
           pack_usage().c_str());
    fflush(stdout);
    wait_for_key_press();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 1 && console_is_its_own()) return show_usage_until_key();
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
