#include "process/application_start.h"

#include <stdlib.h>
#include <windows.h>

#include <shellapi.h>

#include "base/fail_fast.h"
#include "base/fatal.h"
#include "base/handoff_env.h"
#include "paths/exe_path.h"
#include "paths/path_join.h"
#include "process/missing_dll.h"

// One unit more than a path buffer, like the own-path cache it copies.
enum { executable_directory_capacity = 4097 };

static unit16 executable_directory[executable_directory_capacity];
static unit16 module_path[path_capacity];

typedef int (*run_code_function)(int argc, wchar_t** argv, const wchar_t* module_path);

unit16** hand_off_to_application(int* count) {
    copy_bounded(executable_directory, resolve_executable_path(false), executable_directory_capacity);
    if (unit16* last = find_last_unit(executable_directory, '\\')) *last = 0;
    set_environment_value(OMBRIX_ONEFILE_DIRECTORY, executable_directory);
    set_environment_value(OMBRIX_ORIGINAL_ARGV0, __wargv[0]);
    unit16** split = CommandLineToArgvW(GetCommandLineW(), count);
    // Without the split arguments there is no way to hand them on faithfully.
    if (split == nullptr || *count < 1) fail_fast();
    // Ended by a null element, as the C runtime's vector is: the system's
    // split promises none.
    auto** arguments = static_cast<unit16**>(calloc(static_cast<size_t>(*count) + 1, sizeof(unit16*)));
    if (arguments == nullptr) fail_fast();
    for (int i = 1; i < *count; ++i) arguments[i] = split[i];
    arguments[0] = const_cast<unit16*>(resolve_executable_path(false));
    return arguments;
}

int run_application_module(const unit16* directory, const unit16* module_name, int count, unit16** arguments) {
    join_path(module_path, directory, module_name);
    AddDllDirectory(directory);
    // Dependencies come from the module's own folder, the extraction
    // directory and the system directory only: never from the current
    // directory, the executable's folder or PATH.
    HMODULE module = LoadLibraryExW(module_path, nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                                        LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) fail_module_load(GetLastError(), directory, module_path);
    auto run_code = reinterpret_cast<run_code_function>(
        reinterpret_cast<void*>(GetProcAddress(module, "run_code")));
    if (run_code == nullptr) fail_with_message(report_no_entry_point);
    return run_code(count, arguments, module_path);
}
