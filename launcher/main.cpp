// The launcher's entry: one executable that runs as two processes of itself.
// The parent unpacks the payload into a fresh extraction directory, starts
// the child, waits, deletes the directory and ends with the child's exit
// code; the child loads the application module from that directory and
// ends with what its run_code returns. This object is linked into launcher
// images only, never into the launcher's library.
#include <windows.h>

#include "base/fatal.h"
#include "base/launcher_state.h"
#include "launcher/role.h"
#include "paths/exe_path.h"
#include "paths/template_expand.h"
#include "payload/entry_name.h"
#include "payload/extract.h"
#include "payload/read_payload.h"
#include "process/child_process.h"

// Arguments reach the application exactly as typed: no wildcard expansion
// by the runtime's start-up.
extern "C" {
int _dowildcard = 0;
}

static const unit16 extraction_template[] = U16("{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");

static unit16 entry_name[entry_name_capacity];
static unit16 application_module_path[path_capacity];

// A failed expansion is reported before the full-path step: that step
// aborts on the partial (often empty) text, and the user would see no
// message at all.
static void compute_extraction_directory() {
    if (!expand_path_template(extraction_directory, extraction_template, path_capacity))
        fail_template_expansion(extraction_template);
    make_path_absolute(extraction_directory);
}

// Both roles: the payload checked and its reader ready.
static void open_archive() {
    open_payload();
    extraction_started = true;
}

static int run_parent() {
    if (!SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(console_control_handler), TRUE))
        fail_with_message("Error, failed to register signal handler.");
    open_archive();
    extract_archive(extraction_directory);
    release_payload();
    return launch_child();
}

// The first entry's path is the application module's.
static int run_child() {
    open_archive();
    read_first_entry_name(entry_name);
    compose_entry_path(application_module_path, extraction_directory, entry_name);
    // The decoder's window (2^27 bytes) would otherwise stay committed for
    // the application's whole life. The benchmark builds a variant of this
    // entry that keeps it, to show what this saves.
#ifndef OMBRIX_BENCH_KEEP_DECODER
    release_payload();
#endif
    return run_application_module(extraction_directory, application_module_path);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDllDirectoryW(L"");
    launcher_role role = detect_role();
    if (role == role_parent) reset_handoff_variables();
    compute_extraction_directory();
    return role == role_parent ? run_parent() : run_child();
}
