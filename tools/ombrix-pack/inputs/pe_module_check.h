// The application module must be a Windows DLL that the launcher can call:
// a PE image with the DLL flag and an export named exactly "run_code".
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pe/byte_view.h"

enum pe_check_result {
    pe_ok,
    pe_not_pe,        // no MZ header, or no PE signature where it points
    pe_not_dll,       // a PE image without the DLL characteristic
    pe_malformed,     // headers or export tables point outside the file
    pe_no_run_code,   // a sound DLL that does not export run_code
};

// Needs the bytes of the whole image. Guarantees that any input, however
// damaged, yields a result without a read outside it. When the image's
// headers could be read, *machine is its IMAGE_FILE_HEADER machine
// (pe_machine_x86_64 for the only one a 64-bit launcher loads); when the
// result is not pe_ok, *why says in words what is wrong.
pe_check_result check_pe_module(byte_view file, uint16_t* machine, std::string* why);

// The same for a file, mapped rather than read in: an unreadable file
// yields pe_malformed with the system's reason in *why.
pe_check_result check_pe_module_file(const std::string& path, uint16_t* machine, std::string* why);
