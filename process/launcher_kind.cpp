#include "process/launcher_kind.h"

#include <windows.h>

launcher_kind this_launcher_kind() {
    // The module handle of the executable is the address its image was
    // loaded at: its DOS header, which leads to the PE headers.
    const char* base = reinterpret_cast<const char*>(GetModuleHandleW(nullptr));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI ? launcher_console : launcher_gui;
}
