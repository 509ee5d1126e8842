// An ordinary Windows program, packed as it is (ombrix-pack PROGRAM.exe):
// a PE executable, not a DLL, for the GUI or the console subsystem, that a
// 64-bit Windows starts (x86-64, or x86 through its 32-bit layer). The
// runner starts it from the extraction folder (resources/runner_program.h).
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pe/byte_view.h"

struct program_facts {
    uint16_t machine;
    bool console;  // the console subsystem; otherwise the GUI one
};

enum program_check_result {
    program_ok,
    program_not_executable,  // no PE image, or a DLL: not a program at all
    program_refused,         // a PE executable the launcher can't start; *why says why
};

// Needs the bytes of the whole file. Any input, however damaged, gives a
// result without a read outside it.
program_check_result check_program(byte_view file, program_facts* facts, std::string* why);

// The same for a file, mapped rather than read in; an unreadable file is
// program_not_executable.
program_check_result check_program_file(const std::string& path, program_facts* facts, std::string* why);
