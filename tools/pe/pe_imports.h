// The DLLs a PE image imports, read from its import directory: the packer
// points out a DLL the loader will not find, the inspector lists them.
#pragma once
#include <string>
#include <vector>

#include "tools/pe/byte_view.h"
#include "tools/pe/pe_image.h"

// Longest import name read; Windows' own limit for a file name.
enum { pe_import_name_limit = 260 };

// Needs a parsed image (any machine, PE32 or PE32+). Appends the names in
// the import directory (not the delay-load one) to *names, in table order;
// an image without an import directory has none. Every read stays within
// the section data the table lies in, and any input ends. False, with *why
// in words, when the table or a name lies outside the file's section data,
// the table has no end, or a name is empty, longer than the limit or holds
// a control character.
bool read_import_names(byte_view file, const pe_image& image, std::vector<std::string>* names, std::string* why);
