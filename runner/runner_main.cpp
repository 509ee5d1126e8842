// The runner's entry: run_code, which the launcher calls as it calls any
// application module's, in the default mode's child or in a cached start's
// own process. It starts the packed program from the extraction folder with
// the application's arguments, waits for it and every process it started,
// and returns the program's exit code. Linked into the kit's runner DLL
// only (resources/launcher.link), never into a launcher image.
#include <stdlib.h>
#include <windows.h>

#include "base/fatal.h"
#include "base/handoff_env.h"
#include "process/command_line.h"
#include "runner/first_window.h"
#include "runner/program_events.h"
#include "runner/program_job.h"
#include "runner/program_path.h"

static unit16 program_path[path_capacity];
static unit16 program_line[command_line_capacity];

// The program's own full path, always quoted, as a program started by the
// shell sees its first argument, then the application's arguments by the
// launcher's one quoting rule; overflow aborts, as the child's line does.
static void build_program_line(int argc, unit16** argv) {
    copy_bounded(program_line, U16("\""), command_line_capacity);
    append_bounded(program_line, program_path, command_line_capacity);
    append_bounded(program_line, U16("\""), command_line_capacity);
    for (int i = 1; i < argc; ++i) {
        append_bounded(program_line, U16(" "), command_line_capacity);
        append_argument(program_line, argv[i], command_line_capacity);
    }
}

// The default mode's parent, whose end ends the program: nobody is left to
// wait for it, and its folder goes to a later start's sweep once this run
// has ended. Null in the cached mode, where no parent waits.
static HANDLE open_parent() {
    const unit16* id = get_environment_value(OMBRIX_ONEFILE_PARENT);
    if (id == nullptr) return nullptr;
    DWORD parent = static_cast<DWORD>(wcstoul(id, nullptr, 10));
    return parent != 0 ? OpenProcess(SYNCHRONIZE, FALSE, parent) : nullptr;
}

extern "C" __declspec(dllexport) int run_code(int argc, wchar_t** argv, const wchar_t* module_path) {
    // The picture closes before any report: this file's reports are its
    // own, not the launcher's, which close it themselves.
    if (!locate_program(module_path, program_path)) {
        close_splash_now();
        fail_with_message(report_damaged_payload);
    }
    build_program_line(argc, argv);
    HANDLE parent = open_parent();
    if (unsigned long error = start_program(program_path, program_line)) {
        close_splash_now();
        fail_program_start(program_path, error);
    }
    watch_program_events();
    close_splash_at_first_window();
    return static_cast<int>(wait_for_program(parent));
}
