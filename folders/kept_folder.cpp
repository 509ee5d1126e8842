#include "folders/kept_folder.h"

#include <windows.h>

#include "base/fatal.h"
#include "base/image_constants.h"
#include "folders/folder_hold.h"
#include "folders/kept_complete.h"
#include "folders/kept_siblings.h"
#include "folders/kept_stamp.h"
#include "folders/kept_use.h"
#include "folders/kept_use_rule.h"
#include "paths/kept_folder_name.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"
#include "payload/extract.h"

// How many times a start builds or replaces the kept folder before it stops
// sharing and unpacks a folder of its own; it looks once more than that, so
// that a folder put in place by its last build is used.
static const int share_attempts = 4;
// A folder that another process is renaming (a start that has just filled
// it, or one taking it away) is asked for again this often, this far apart.
static const int busy_retries = 100;
static const DWORD busy_pause_ms = 10;
// A filled folder whose rename is refused because something has a file
// below it open (on Windows, access denied: a scanner reading a file just
// written) or the folder itself (a sharing violation) is renamed again this
// often, this far apart, as the clean-up tries its deletes again.
static const int rename_retries = 20;
static const DWORD rename_pause_ms = 100;

// The stamp goes in first, so a start cut short leaves a folder a later
// start knows for the launcher's own and removes.
static void stamp_folder_being_filled(void* directory, const unit16*) {
    const unit16* folder = static_cast<const unit16*>(directory);
    if (write_kept_stamp(folder)) return;
    unit16 stamp_path[path_capacity];
    join_path(stamp_path, folder, kept_stamp_name);
    fail_open_for_writing(stamp_path);
}

// Needs directory created and held. Writes the stamp, then every entry,
// each file complete and closed, and with durable each flushed to the disk
// first. A failure ends the process with its report and leaves directory as
// it is: a stamped sibling that a later start removes.
static void fill_kept_sibling(unit16* directory, bool durable) {
    const fill_steps stamping = {stamp_folder_being_filled, directory, durable};
    unpack_payload(directory, &stamping);
}

static rename_result rename_when_free(void* hold, const unit16* target, unsigned long* error) {
    for (int retry = 0;; ++retry) {
        rename_result renamed = rename_held_folder(hold, target, error);
        if (renamed != rename_failed || retry == rename_retries) return renamed;
        if (*error != ERROR_ACCESS_DENIED && *error != ERROR_SHARING_VIOLATION) return renamed;
        Sleep(rename_pause_ms);
    }
}

enum build_outcome {
    built_in_place,  // this start's folder is the kept folder now
    built_beside,    // its rename kept failing: filled holds it, complete and held
    not_built,       // another start put a folder in place first, or took this one away
};

// Fills a new sibling, its files on the disk before anything else sees it,
// and renames it to the kept folder's path. filled (path_capacity units)
// gets the sibling's path.
static build_outcome build_kept_folder(const kept_folder* kept, unit16* filled) {
    void* hold = make_sibling(kept, filled, true);
    fill_kept_sibling(filled, true);
    unsigned long error = 0;
    rename_result renamed = rename_when_free(hold, kept->path, &error);
    release_folder(hold);
    if (renamed == rename_done) return built_in_place;
    if (renamed == rename_target_exists) {
        discard_kept_folder(kept, filled);
        return not_built;
    }
    // Complete, and this start's: it runs from the folder where it is, held
    // like a folder of its own, and a later start removes it.
    void* own = nullptr;
    return hold_folder(filled, &own) == hold_taken ? built_beside : not_built;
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
    for (int attempt = 0;; ++attempt) {
        void* hold = nullptr;
        hold_result held = hold_when_free(kept->path, &hold);
        if (held == hold_taken) {
            if (kept_folder_is_complete(kept->path, payload_entry_count, payload_content_bytes)) {
                copy_bounded(directory, kept->path, path_capacity);
                // Put in place now, or the first start of the day: the
                // folders nobody needs any more go beside the application.
                uint64_t previous_use = mark_kept_folder_used(kept->path);
                if (built || kept_folder_removal_due(previous_use, file_time_now()))
                    start_removing_unused_kept_folders(kept);
                return;
            }
            release_folder(hold);
        }
        if (attempt == share_attempts) break;
        if (held == hold_missing) {
            // Leftovers of cut-short starts go before a new folder takes room.
            if (!swept) remove_unused_kept_folders(kept, false);
            swept = true;
            build_outcome outcome = build_kept_folder(kept, directory);
            if (outcome == built_beside) return;
            built = built || outcome == built_in_place;
        } else if (held != hold_busy && !discard_kept_folder(kept, kept->path) &&
                   attributes_at(kept->path) != INVALID_FILE_ATTRIBUTES) {
            // Broken, and a running copy still holds it.
            break;
        }
    }
    // A folder of this start's own. Those of earlier starts that have ended
    // go first: while a long-running copy holds a broken kept folder, every
    // other start comes here, and would otherwise leave one more behind.
    if (!swept) remove_unused_kept_folders(kept, false);
    make_sibling(kept, directory, false);
    fill_kept_sibling(directory, false);
}

void end_kept_folder_work() {
    stop_removing_unused_kept_folders();
}
