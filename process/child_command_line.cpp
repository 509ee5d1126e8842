/*
 * Rebuilds this process's arguments for a relaunch: it splits the command line Windows gave it,
 * puts the resolved executable path first, and rejoins them so the child splits back the same
 * list.
 */
#include <windows.h>

#include <shellapi.h>

#include "base/fail_fast.h"
#include "paths/exe_path.h"
#include "process/child_process.h"
#include "process/command_line.h"

// Static so the returned pointer outlives the call; each build overwrites it.
static unit16 command_line[command_line_capacity];

unit16** application_arguments(int* count) {
    unit16** arguments = CommandLineToArgvW(GetCommandLineW(), count);
    // Without the split arguments there is no way to hand them on faithfully.
    if (arguments == nullptr || *count < 1) fail_fast();
    arguments[0] = const_cast<unit16*>(resolve_executable_path(false));
    return arguments;
}

unit16* build_child_command_line() {
    int count = 0;
    unit16** arguments = application_arguments(&count);
    build_command_line(command_line, command_line_capacity, count, arguments);
    return command_line;
}
