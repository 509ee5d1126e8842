#include <windows.h>

#include <shellapi.h>

#include "launcher/fail_fast.h"
#include "launcher/launcher_state.h"
#include "process/child_process.h"
#include "process/command_line.h"
#include "process/module_file_name.h"

static unit16 command_line[command_line_capacity];
static unit16 module_path[path_capacity];

const unit16* module_file_name() {
    if (module_path[0] == 0) {
        DWORD n = GetModuleFileNameW(nullptr, module_path, path_capacity);
        if (n == 0) fail_fast();
    }
    return module_path;
}

unit16* build_child_command_line() {
    int count = 0;
    unit16** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without the split arguments there is no way to hand them on faithfully.
    if (arguments == nullptr || count < 1) fail_fast();
    arguments[0] = const_cast<unit16*>(module_file_name());
    build_command_line(command_line, command_line_capacity, count, arguments);
    return command_line;
}
