// The DLLs every 64-bit Windows the launcher runs on provides, so a packed
// DLL may import them without shipping them. docs/packaging.md lists the
// same names for users (a unit test keeps the two equal).
#pragma once
#include <string>
#include <vector>

// True for a DLL name (any case; ".dll" assumed when it has no extension)
// that Windows provides: an API set (api-ms-win-*, ext-ms-*) or one of the
// system libraries listed.
bool is_windows_system_dll(const std::string& name);

// The system libraries listed, lower case, then the API set prefixes each
// followed by '*'.
std::vector<std::string> windows_system_dll_names();
