// The application module must be a Windows DLL that the launcher can call:
// a PE image with the DLL flag and an export named exactly "run_code".
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ombrix-pack/pe_layout.h"

enum pe_check_result {
    pe_ok,
    pe_not_pe,        // no MZ header, or no PE signature where it points
    pe_not_dll,       // a PE image without the DLL characteristic
    pe_malformed,     // headers or export tables point outside the file
    pe_no_run_code,   // a sound DLL that does not export run_code
};

// Needs a source over the whole image. Guarantees every read stays inside
// source.size and that any input, however damaged, yields a result. When
// the result is not pe_ok, *why says in words what is wrong.
pe_check_result check_pe_module(const byte_source& source, std::string* why);

// Needs a path to a readable regular file. Opens it and checks it as above;
// an unreadable file yields pe_malformed with the system's reason in *why.
pe_check_result check_pe_module_file(const char* path, std::string* why);

// The IMAGE_FILE_HEADER machine of x86-64, the only one a 64-bit launcher
// can load.
enum { pe_machine_x86_64 = 0x8664 };

// Needs a source over an image that check_pe_module accepted. Reads the
// machine field of its file header; false when it cannot be read.
bool read_pe_machine(const byte_source& source, uint16_t* machine);

// The same for a file: false, with the system's reason in *why, when it
// cannot be read.
bool read_pe_machine_file(const char* path, uint16_t* machine, std::string* why);
