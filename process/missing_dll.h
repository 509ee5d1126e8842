// The DLL a module needs that neither the launcher's folder nor Windows
// has: what the load failure's report names, so that the user knows what to
// pack.
#pragma once
#include "base/text16.h"

// Needs directory, the folder module_path was loaded from with the
// launcher's search rule (the folder itself, then the system folder).
// Guarantees: walks the DLLs module_path imports and, through each that
// lies in directory, that DLL's own imports (depth first, each DLL once),
// and writes the first one that is neither a file in directory, nor a file
// in the system folder, nor an API set (api-ms-*, ext-ms-*) into missing
// (capacity units). Fails (false) when every import is found, or a file
// can't be read or is no PE image: the load failed for some other reason.
bool find_missing_dll(const unit16* directory, const unit16* module_path, unit16* missing, size_t capacity);

// The end of a start whose module LoadLibraryExW refused with code: the
// load report, then, for a module not found (126), the DLL that is
// missing when find_missing_dll names one.
[[noreturn]] void fail_module_load(unsigned long code, const unit16* directory, const unit16* module_path);
