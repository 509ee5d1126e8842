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
#include "paths/entry_path.h"
#include "paths/exe_path.h"
#include "paths/image_texts.h"
#include "paths/template_expand.h"
#include "payload/entry_name.h"
#include "payload/extract.h"
#include "payload/read_payload.h"
#include "process/child_process.h"
#include "process/run_mark.h"

// Arguments reach the application exactly as typed: no wildcard expansion
// by the runtime's start-up.
extern "C" {
int _dowildcard = 0;
}

static unit16 entry_name[entry_name_capacity];
static unit16 application_module_path[path_capacity];

// A failed expansion is reported before the full-path step: that step
// aborts on the partial (often empty) text, and the user would see no
// message at all. A second computation (a child turned parent) leaves
// nothing of the first behind the text.
static void compute_extraction_directory() {
    for (unit16& unit : extraction_directory) unit = 0;
    if (!expand_path_template(extraction_directory, extraction_template, path_capacity))
        fail_template_expansion(extraction_template);
    make_path_absolute(extraction_directory);
}

// Both roles: the payload checked and its reader ready.
static void open_archive() {
    open_payload();
    extraction_started = true;
}

static bool run_marked;

// The mark is made once the first name has been read (a damaged or empty
// archive leaves nothing behind) and before the folder exists, so the
// folder never looks abandoned while this run lives.
static void mark_this_run() {
    // The folders above the run's own may not exist yet (a template given
    // with --extract-to), and the mark lies beside it.
    run_marked = create_parent_directories(extraction_directory) && mark_run(extraction_directory);
}

// A mark that can't be made is reported once the first entry has shown
// whether the folder itself can be written: where it can't (an unusable
// TEMP), that entry's report names the path.
static void report_unmarked_run() {
    if (run_marked) return;
    unit16 mark_path[path_capacity];
    compose_run_mark_path(mark_path, extraction_directory);
    fail_open_for_writing(mark_path);
}

static int run_parent() {
    if (!SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(console_control_handler), TRUE))
        fail_with_message("Error, failed to register signal handler.");
    open_archive();
    const first_file_hooks marking = {mark_this_run, report_unmarked_run};
    extract_archive(extraction_directory, &marking);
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
    return run_application_module(extraction_directory, application_module_path, __argc, __wargv);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDllDirectoryW(L"");
    if (extraction_cached) return run_cached();
    launcher_role role = detect_role();
    if (role == role_child) {
        compute_extraction_directory();
        if (!keeps_child_role(extraction_directory)) role = role_parent;
    }
    if (role == role_parent) {
        reset_handoff_variables();
        compute_extraction_directory();
    }
    return role == role_parent ? run_parent() : run_child();
}
