#include "folders/kept_folder.h"

#include <windows.h>

#include "base/fatal.h"
#include "folders/folder_hold.h"
#include "folders/kept_complete.h"
#include "folders/kept_siblings.h"
#include "folders/kept_stamp.h"
#include "paths/kept_folder_name.h"
#include "paths/path_join.h"
#include "paths/template_folder.h"
#include "payload/extract.h"
#include "payload/payload_summary.h"

// How many times a start looks for the kept folder, and builds or replaces
// it, before it stops sharing and unpacks a folder of its own.
static const int share_attempts = 4;
// A folder that another process is renaming (a start that has just filled
// it, or one taking it away) is asked for again this often, this far apart.
static const int busy_retries = 100;
static const DWORD busy_pause_ms = 10;

void locate_kept_folder(kept_folder* kept, const unit16* template_text, const unit16* identity) {
    folder_from_template(kept->base, template_text);
    join_path(kept->path, kept->base, identity);
    kept->identity = identity;
}

// The stamp goes in first, so a start cut short leaves a folder a later
// start knows for the launcher's own and removes.
static void stamp_folder_being_filled(void* directory) {
    const unit16* folder = static_cast<const unit16*>(directory);
    if (write_kept_stamp(folder)) return;
    unit16 stamp_path[path_capacity];
    join_path(stamp_path, folder, kept_stamp_name);
    fail_open_for_writing(stamp_path);
}

// Needs directory created and held. Writes the stamp, then every entry,
// each file complete and closed. A failure ends the process with its report
// and leaves directory as it is: a stamped sibling that a later start
// removes.
static void fill_kept_sibling(unit16* directory) {
    const first_file_hooks stamping = {stamp_folder_being_filled, nullptr, directory};
    unpack_payload(directory, &stamping);
}

// Fills a new sibling and renames it to the kept folder's path. True when
// this start put it there; false when another start did first (this one's
// sibling is then removed).
static bool build_kept_folder(const kept_folder* kept) {
    unit16 filled[path_capacity];
    void* hold = make_sibling(kept, filled, true);
    fill_kept_sibling(filled);
    unsigned long error = 0;
    rename_result renamed = rename_held_folder(hold, kept->path, &error);
    release_folder(hold);
    if (renamed == rename_done) return true;
    if (renamed == rename_failed) fail_with_system_error(report_unpack_failed, error);
    discard_kept_folder(kept, filled);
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

void take_kept_folder(const kept_folder* kept, unit16* directory) {
    bool built = false;
    bool swept = false;
    for (int attempt = 0; attempt < share_attempts; ++attempt) {
        void* hold = nullptr;
        hold_result held = hold_when_free(kept->path, &hold);
        if (held == hold_taken) {
            if (kept_folder_is_complete(kept->path, payload_entry_count, payload_content_bytes)) {
                copy_bounded(directory, kept->path, path_capacity);
                if (built) remove_unused_kept_folders(kept, true);
                return;
            }
            release_folder(hold);
        }
        if (held == hold_missing) {
            // Leftovers of cut-short starts go before a new folder takes room.
            if (!swept) remove_unused_kept_folders(kept, false);
            swept = true;
            built = build_kept_folder(kept) || built;
        } else if (held != hold_busy && !discard_kept_folder(kept, kept->path) &&
                   GetFileAttributesW(kept->path) != INVALID_FILE_ATTRIBUTES) {
            // Broken, and a running copy still holds it.
            break;
        }
    }
    make_sibling(kept, directory, false);
    fill_kept_sibling(directory);
}
