// The launcher's entry. By default one executable runs as two processes of
// itself: the parent unpacks the payload into a fresh run folder, starts the
// child, waits, deletes the folder and ends with the child's exit code; the
// child loads the application module from that folder and ends with what
// its run_code returns. An image packed with --cache runs as one process
// instead (launcher/cached_run.h). This object is linked into launcher
// images only, never into the launcher's library; compiled with
// OMBRIX_SPLASH, it is the splash launcher's entry, which shows the image's
// picture while a start unpacks (process/splash_window.h).
#include <windows.h>

#include "base/image_constants.h"
#include "folders/run_folder_fill.h"
#include "launcher/cached_run.h"
#include "launcher/role.h"
#include "paths/template_folder.h"
#include "payload/entry_name.h"
#include "payload/extract.h"
#include "payload/read_payload.h"
#include "process/application_start.h"
#include "process/cleanup.h"
#include "process/launch_child.h"
#include "process/launcher_kind.h"
#include "process/session_end_window.h"
#include "process/unpacked_signal.h"

#ifdef OMBRIX_SPLASH
#include "process/splash_window.h"
#else
// The other launchers carry none of the picture's code.
static void show_splash_when_unpacking() {}
static void show_splash() {}
static void close_parent_splash_before_reports() {}
#endif

// Arguments reach the application exactly as typed: no wildcard expansion
// by the runtime's start-up.
extern "C" {
int _dowildcard = 0;
}

static int run_parent(const unit16* directory) {
    watch_console_events(directory, this_launcher_kind());
    // The parent always unpacks: the picture comes first, before the
    // end-of-session window's thread and the unpacking compete with it.
    show_splash();
    // The benchmark builds a variant of this entry without the window, to
    // show what it costs.
#ifndef OMBRIX_BENCH_NO_SESSION_WINDOW
    watch_session_end();
#endif
    // The child's start overlaps the unpacking; it waits for the folder.
    // The benchmark builds a variant of this entry that starts it
    // afterwards, to show what this saves.
#ifndef OMBRIX_BENCH_LATE_CHILD
    fill_run_folder(directory, start_child_early);
#else
    fill_run_folder(directory, nullptr);
#endif
    return launch_child(directory);
}

// The first entry is the application module.
static int run_child(const unit16* directory) {
    close_parent_splash_before_reports();
    unit16 module_name[entry_name_capacity];
    open_payload();
    read_first_entry_name(module_name);
    // The decoder's window (2^27 bytes) would otherwise stay committed for
    // the application's whole life. The benchmark builds a variant of this
    // entry that keeps it, to show what this saves.
#ifndef OMBRIX_BENCH_KEEP_DECODER
    release_payload();
#endif
    return run_application_module(directory, module_name, __argc, __wargv);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetDllDirectoryW(L"");
    // The benchmark builds variants of this entry with other numbers of
    // writer and flusher threads, to measure the defaults against them.
#ifdef OMBRIX_BENCH_WRITER_THREADS
    set_writer_threads(OMBRIX_BENCH_WRITER_THREADS);
#endif
#ifdef OMBRIX_BENCH_FLUSHER_THREADS
    set_flusher_threads(OMBRIX_BENCH_FLUSHER_THREADS);
#endif
    if (extraction_cached) {
        show_splash_when_unpacking();
        return run_cached();
    }
    // A child started while its parent unpacks waits for the folder before
    // anything else, its role too: it must never take its parent's end for
    // a start of its own.
    wait_until_unpacked();
    unit16 directory[path_capacity];
    if (detect_role() == role_child) {
        folder_from_template(directory, extraction_template);
        if (keeps_child_role(directory)) return run_child(directory);
    }
    reset_handoff_variables();
    show_splash_when_unpacking();
    folder_from_template(directory, extraction_template);
    return run_parent(directory);
}
