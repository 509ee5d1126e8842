#include "folders/run_folder_fill.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "folders/run_folder_made.h"
#include "folders/run_mark.h"
#include "paths/long_path_calls.h"
#include "payload/directory_cache.h"
#include "payload/extract.h"

// Before anything is written: the folders above (a template given with
// --extract-to may name some that don't exist yet), the mark beside the
// run folder, then the folder. A mark that can't be made is found out here,
// so no folder without one is ever filled; which report it gets depends on
// whether the folder could have been made: where it can't (an unusable
// TEMP), the first file's path is named, as for any folder that can't be
// made.
struct run_folder_fill {
    const unit16* directory;
    void (*once_made)();
};

static void prepare_run_folder(void* context, const unit16* first_target) {
    const run_folder_fill* fill = static_cast<const run_folder_fill*>(context);
    const unit16* folder = fill->directory;
    bool marked = create_parent_directories(folder) && mark_run(folder);
    // Under the extraction lock, so that a console event that has already
    // cleaned up keeps the folder from being made at all.
    enter_extraction_work();
    bool made = make_run_folder(folder);
    leave_extraction_work();
    if (!made) {
        if (marked) unmark_run(folder);
        fail_open_for_writing(first_target);
    }
    if (marked) {
        if (fill->once_made != nullptr) fill->once_made();
        return;
    }
    remove_directory_at(folder);
    unit16 mark_path[path_capacity];
    compose_run_mark_path(mark_path, folder);
    fail_open_for_writing(mark_path);
}

void fill_run_folder(const unit16* directory, void (*once_made)()) {
    run_folder_fill fill = {directory, once_made};
    const fill_steps steps = {prepare_run_folder, &fill, false};
    unpack_payload(directory, &steps);
}
