#include "launcher/cached_run.h"

#include <windows.h>

#include "base/fatal.h"
#include "base/launcher_state.h"
#include "launcher/role.h"
#include "paths/cache_folder_name.h"
#include "paths/entry_path.h"
#include "paths/exe_path.h"
#include "paths/image_texts.h"
#include "paths/template_expand.h"
#include "payload/extract.h"
#include "payload/payload_summary.h"
#include "payload/read_payload.h"
#include "process/cache_folders.h"
#include "process/child_process.h"
#include "process/folder_complete.h"
#include "process/folder_hold.h"

// How many times a start looks for the folder, and builds or replaces it,
// before it stops sharing and unpacks a folder of its own.
static const int share_attempts = 4;
// A folder that another process is renaming (a start that has just filled
// it, or one taking it away) is asked for again this often, this far apart.
static const int busy_retries = 100;
static const DWORD busy_pause_ms = 10;

// The template's expansion, a full path without a trailing backslash. A
// failed expansion is reported before the full-path step, as in the default
// mode.
static void compute_base_folder(unit16* base) {
    if (!expand_path_template(base, extraction_template, path_capacity)) fail_template_expansion(extraction_template);
    make_path_absolute(base);
    size_t n = text16_length(base);
    while (n > 0 && base[n - 1] == '\\') base[--n] = 0;
}

static const unit16* folder_being_filled;

// The mark goes in first, so a start cut short leaves a folder a later
// start knows for the launcher's own and removes.
static void mark_folder_being_filled() {
    if (write_folder_mark(folder_being_filled)) return;
    unit16 mark_path[path_capacity];
    compose_entry_path(mark_path, folder_being_filled, cache_mark_name);
    fail_open_for_writing(mark_path);
}

// Needs directory created and held. Writes the mark, then every entry, each
// file complete and closed. A failure ends the process with its report and
// leaves directory as it is: a marked sibling that a later start removes.
static void unpack_into(const unit16* directory) {
    folder_being_filled = directory;
    const first_file_hooks marking = {mark_folder_being_filled, nullptr};
    open_payload();
    extract_archive(directory, &marking);
    release_payload();
}

// A new folder beside the final one (path gets its full path), created
// and held: open for renaming by this process when to_rename (which keeps
// every other process from opening it, to list it too), as an ordinary
// holder otherwise. One that can't be created is reported as the default
// mode reports it: the application module's path inside it could not be
// opened.
static void* make_new_folder(const unit16* base, unit16* path, bool to_rename) {
    unit16 module_path[path_capacity];
    for (int attempt = 0;; ++attempt) {
        compose_sibling_path(path, base, payload_identity, filling_tag);
        compose_entry_path(module_path, path, application_module_name);
        if (!create_parent_directories(path)) fail_open_for_writing(module_path);
        if (CreateDirectoryW(path, nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == busy_retries) fail_open_for_writing(module_path);
    }
    void* hold = nullptr;
    if (to_rename) hold = hold_new_folder(path);
    else if (hold_folder(path, &hold) != hold_taken) hold = nullptr;
    if (hold == nullptr) fail_open_for_writing(module_path);
    return hold;
}

// Fills a new folder and renames it to final_folder. True when this start
// put it there; false when another start did first (this one's folder is
// then removed).
static bool build_final_folder(const unit16* base, const unit16* final_folder) {
    unit16 filled[path_capacity];
    void* hold = make_new_folder(base, filled, true);
    unpack_into(filled);
    unsigned long error = 0;
    rename_result renamed = rename_held_folder(hold, final_folder, &error);
    release_folder(hold);
    if (renamed == rename_done) return true;
    if (renamed == rename_failed) fail_with_system_error("Error, couldn't unpack file to target path.", error);
    discard_cache_folder(base, filled + text16_length(base) + 1);
    return false;
}

// hold_folder, asked again while another process renames the folder.
static hold_result hold_when_free(const unit16* path, void** hold) {
    for (int retry = 0;; ++retry) {
        hold_result held = hold_folder(path, hold);
        if (held != hold_busy || retry == busy_retries) return held;
        Sleep(busy_pause_ms);
    }
}

// Leaves extraction_directory naming a complete folder of this payload
// that this process holds for good: the final folder, found or built, or,
// when that can't be had (a broken one that a running copy still holds),
// a folder of this start's own.
static void take_folder(const unit16* base) {
    unit16 final_folder[path_capacity];
    compose_entry_path(final_folder, base, payload_identity);
    bool built = false;
    bool swept = false;
    for (int attempt = 0; attempt < share_attempts; ++attempt) {
        void* hold = nullptr;
        hold_result held = hold_when_free(final_folder, &hold);
        if (held == hold_taken) {
            if (cache_folder_is_complete(final_folder, payload_entry_count, payload_content_bytes)) {
                copy_bounded(extraction_directory, final_folder, path_capacity);
                if (built) remove_unused_cache_folders(base, payload_identity, true);
                return;
            }
            release_folder(hold);
        }
        if (held == hold_missing) {
            // Leftovers of cut-short starts go before a new folder takes room.
            if (!swept) remove_unused_cache_folders(base, payload_identity, false);
            swept = true;
            built = build_final_folder(base, final_folder) || built;
        } else if (held != hold_busy && !discard_cache_folder(base, payload_identity) &&
                   GetFileAttributesW(final_folder) != INVALID_FILE_ATTRIBUTES) {
            // Broken, and a running copy still holds it.
            break;
        }
    }
    make_new_folder(base, extraction_directory, false);
    unpack_into(extraction_directory);
}

int run_cached() {
    clear_run_handoff_variables();
    unit16 base[path_capacity];
    compute_base_folder(base);
    take_folder(base);
    unit16 module_path[path_capacity];
    compose_entry_path(module_path, extraction_directory, application_module_name);
    set_application_handoff_variables();
    int count = 0;
    unit16** arguments = application_arguments(&count);
    return run_application_module(extraction_directory, module_path, count, arguments);
}
