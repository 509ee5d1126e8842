#include <windows.h>

#include "base/fatal.h"
#include "process/child_process.h"

typedef int (*run_code_function)(int argc, wchar_t** argv, const wchar_t* module_path);

int run_application_module(const unit16* directory, const unit16* module_path, int count, unit16** arguments) {
    AddDllDirectory(directory);
    // Dependencies come from the module's own folder, the extraction
    // directory and the system directory only: never from the current
    // directory, the executable's folder or PATH.
    HMODULE module = LoadLibraryExW(module_path, nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                                        LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) fail_with_system_error("Error, load DLL.", GetLastError());
    auto run_code = reinterpret_cast<run_code_function>(
        reinterpret_cast<void*>(GetProcAddress(module, "run_code")));
    if (run_code == nullptr) fail_with_message("Error, DLL entry point not found.");
    return run_code(count, arguments, module_path);
}
