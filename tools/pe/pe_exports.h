// Whether a PE image exports a function (or data) by a given name, and
// where.
#pragma once
#include <string>

#include "tools/pe/byte_view.h"
#include "tools/pe/pe_image.h"

enum pe_export_lookup {
    pe_export_found,
    pe_export_missing,    // no export directory, no names, or none equal
    pe_export_malformed,  // the export directory or its name table lies outside the file
};

// Needs a parsed image. Looks name up among the exported names; a name
// pointer that leads outside the file counts as another name. Every read
// stays inside file. When the result is not pe_export_found, *why says in
// words what is missing, naming name.
pe_export_lookup find_pe_export(byte_view file, const pe_image& image, const char* name, std::string* why);

// Needs a parsed image. The RVA exported under name, when the export
// tables that lead to it lie inside the file; false otherwise.
bool find_pe_export_address(byte_view file, const pe_image& image, const char* name, uint32_t* rva);

// Needs a parsed image. True when one of the exported names is a C++
// function named name, mangled ("_Z8run_codev", "_ZN3app8run_codeEv"),
// which a module exports when it forgot extern "C"; *mangled is that name.
bool find_mangled_pe_export(byte_view file, const pe_image& image, const char* name, std::string* mangled);
