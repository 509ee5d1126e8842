// The DLLs a PE image imports, read from its import directory, so that the
// packer can point out a DLL the loader will not find.
#pragma once
#include <string>
#include <vector>

#include "ombrix-pack/pe_layout.h"

// Longest import name read; Windows' own limit for a file name.
enum { pe_import_name_limit = 260 };

// Needs a source over a PE image (any machine, PE32 or PE32+). Appends the
// names in the import directory (not the delay-load one) to *names, in
// table order; an image without an import directory has none. Guarantees
// every read stays inside the source and within the section data the table
// lies in, and that any input ends. False, with *why in words, when the
// headers, the table or a name are cut short, lie outside the file's section
// data, or a name is empty, longer than the limit or holds a control
// character.
bool read_pe_imports(const byte_source& source, std::vector<std::string>* names, std::string* why);
