// The most common first mistake: a DLL packed without the DLLs it imports,
// such as a C++ module linked with the compiler's runtime DLLs. The exe
// would end with "Error, load DLL. ([Error 126] ...)" naming none of them.
#pragma once
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"

// Needs entries as collected. Reads the import table of every entry that is
// a PE DLL, and of the program packed as it is, and reports each imported DLL that is neither packed where the
// loader looks (beside the importer, or at the archive root, which is the
// extraction folder; names compared as Windows does, without regard to
// case) nor part of Windows (system_dlls.h):
//   warning: app.dll imports libstdc++-6.dll, which is neither packed nor part of Windows
// A DLL whose import table cannot be read is reported too. With strict the
// reports are errors and the result is false; otherwise it is true.
bool check_imported_dlls(const std::vector<pack_entry>& entries, bool strict);
