// An in-memory stand-in for what the path code asks of Windows: the seam of
// paths/template_platform.h and the environment of base/handoff_env.h.
// Native unit tests and fuzzers link it so the expansion runs unchanged.
#pragma once
#include <stdint.h>

#include <string>

#include "base/text16.h"

struct fake_platform {
    std::basic_string<unit16> temp_path;  // platform_temp_path's answer
    bool temp_fails;
    std::basic_string<unit16> profile_folder;        // csidl_profile
    std::basic_string<unit16> local_appdata_folder;  // csidl_local_appdata
    bool shell_folder_fails;
    bool has_program;  // false: platform_program_text gives null
    std::basic_string<unit16> program;
    uint32_t process_id;
    int64_t system_time;
    int64_t performance_counter;
};

// Read and changed freely by tests; reset_fake_platform restores defaults.
extern fake_platform fake;

// Restores the defaults (temp "C:\Users\u\AppData\Local\Temp\", program
// "C:\Apps\Tool.exe", process 4242, ...), empties the environment and frees
// every value copy handed out since the last reset.
void reset_fake_platform();
