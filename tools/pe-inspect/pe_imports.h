// Names of the DLLs an image imports, from its import directory.
#pragma once
#include <string>
#include <vector>

#include "tools/pe-inspect/byte_view.h"
#include "tools/pe-inspect/pe_image.h"

// Appends the DLL names in import-table order to *names. An image without an
// import directory gives none. Returns false with a reason in *error when
// the table or a name lies outside the file's section data or a name has no
// terminator.
bool read_import_names(byte_view file, const pe_image& image, std::vector<std::string>* names,
                       std::string* error);
