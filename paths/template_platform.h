// What path template expansion asks of the platform. The launcher's
// definitions call Windows; native tests and fuzzers define their own, so
// the expansion itself is the same code everywhere.
#pragma once
#include <stdint.h>

#include "base/text16.h"

// The user's temporary directory written at out, as GetTempPathW does with
// a buffer of capacity units: the length on success, the size needed when
// it does not fit, 0 on failure.
uint32_t platform_temp_path(unit16* out, uint32_t capacity);

// The shell folder with the given CSIDL into out (260 units); false unless
// the query returns S_OK.
enum { shell_folder_capacity = 260, csidl_profile = 0x28, csidl_local_appdata = 0x1c };
bool platform_shell_folder(int csidl, unit16* out);

// The first element of the runtime's argument vector, or null.
const unit16* platform_program_text();

uint32_t platform_process_id();

// The system time as a FILETIME count (100 ns since 1601), and the
// high-resolution performance counter.
int64_t platform_system_time();
int64_t platform_performance_counter();
