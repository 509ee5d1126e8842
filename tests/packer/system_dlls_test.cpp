// The Windows system DLL list: the names a packed DLL may import without
// shipping them, the ones it must ship, and the documentation listing the
// same names as the code.
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "ombrix-pack/inputs/system_dlls.h"

// Each row pairs a name with what is_windows_system_dll must answer: case does not matter, a name
// without ".dll" still matches, and API-set names match, while a trailing suffix, a bare
// "api-ms-win" or an empty name do not.
TEST(system_dlls, tells_windows_from_shipped_dlls) {
    struct row {
        const char* name;
        bool system;
    } const rows[] = {
        {"KERNEL32.dll", true},
        {"kernel32", true},
        {"msvcrt.dll", true},
        {"UCRTBASE.DLL", true},
        {"api-ms-win-crt-runtime-l1-1-0.dll", true},
        {"API-MS-WIN-CORE-SYNCH-L1-2-0.DLL", true},
        {"ext-ms-win-ntuser-window-l1-1-0.dll", true},
        {"winspool.drv", true},
        {"d3d11.dll", true},
        {"libstdc++-6.dll", false},
        {"libgcc_s_seh-1.dll", false},
        {"libwinpthread-1.dll", false},
        {"vcruntime140.dll", false},
        {"msvcp140.dll", false},
        {"d3dx9_43.dll", false},
        {"xinput1_3.dll", false},
        {"kernel32.dll.bak", false},
        {"api-ms-win", false},
        {"", false},
    };
    // The streamed name marks which row failed.
    for (const row& r : rows) EXPECT_EQ(is_windows_system_dll(r.name), r.system) << r.name;
}

TEST(system_dlls, are_the_ones_the_packaging_guide_lists) {
    // Binary mode reads the guide byte for byte, with no newline translation.
    FILE* file = fopen(PACKAGING_GUIDE, "rb");
    ASSERT_NE(file, nullptr) << PACKAGING_GUIDE;
    std::string guide;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) guide.append(buffer, got);
    fclose(file);
    // Each name must appear wrapped in backticks, so a mention inside other text does not count;
    // names the guide lists beyond these go unchecked.
    for (const std::string& name : windows_system_dll_names()) {
        EXPECT_NE(guide.find("`" + name + "`"), std::string::npos) << name << " is not in " << PACKAGING_GUIDE;
    }
}
