// The launcher's entry. By default one executable runs as two processes of
// itself: the parent unpacks the payload into a fresh extraction directory,
// starts the child, waits, deletes the directory and ends with the child's
// exit code; the child loads the application module from that directory
// and ends with what its run_code returns. An image packed with --cache
// runs as one process instead (launcher/cached_run.h). This object is
// linked into launcher images only, never into the launcher's library.
#include <windows.h>

#include "base/fatal.h"
#include "base/launcher_state.h"
#include "launcher/cached_run.h"
#include "launcher/role.h"
#include "paths/exe_path.h"
#include "paths/image_texts.h"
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

// Both roles: the payload checked and its reader ready, then the first
// entry's name, whose path is the application module's. An archive without
// entries has no application to run: nothing is created and the payload
// counts as damaged.
static void open_archive_at_first_entry() {
    open_payload();
    extraction_started = true;
    if (!read_entry_name(entry_name)) fail_with_message("Error, couldn't decode attached data.");
    compose_entry_path(application_module_path, extraction_directory, entry_name);
}

static int run_parent() {
    if (!SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(console_control_handler), TRUE))
        fail_with_message("Error, failed to register signal handler.");
    open_archive_at_first_entry();
    do {
        extract_entry(extraction_directory, entry_name);
    } while (read_entry_name(entry_name));
    release_payload();
    return launch_child();
}

static int run_child() {
    open_archive_at_first_entry();
    // The decoder's window (2^27 bytes) would otherwise stay committed for
    // the application's whole life. The benchmark builds a variant of this
    // entry that keeps it, to show what this saves.
#ifndef OMBRIX_BENCH_KEEP_DECODER
    release_payload();
#endif
    return run_application_module(extraction_directory, application_module_path, __argc, __wargv);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDllDirectoryW(L"");
    if (extraction_cached) return run_cached();
    launcher_role role = detect_role();
    if (role == role_parent) reset_handoff_variables();
    compute_extraction_directory();
    return role == role_parent ? run_parent() : run_child();
}
