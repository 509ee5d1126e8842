#include "folders/sweep_abandoned.h"

#include <windows.h>

#include "base/image_constants.h"
#include "folders/background_work.h"
#include "folders/folder_kind.h"
#include "folders/remove_tree.h"
#include "folders/run_mark.h"
#include "folders/run_mark_text.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"
#include "paths/template_expand.h"
#include "paths/template_match.h"

// What one start does at most. Abandoned runs are rare; a start that meets
// many leaves the rest to the following ones. Only runs actually removed
// count: runs that can't be removed (a file in them held open for good)
// must not use up every start's share. The time budget bounds the tries.
static const int runs_per_start = 8;
static const ULONGLONG sweep_budget_ms = 5000;
// How long a parent whose child has ended waits for the sweep to stop.
static const DWORD sweep_join_ms = 200;
// How long the sweep leaves the child's start alone. Where background mode
// is refused (Wine), deleting beside the starting child costs it time; and
// on Windows, too, the child's first reads meet no deletes in the same
// folder. A child that ends sooner still gives the sweep its one removal.
static const DWORD sweep_delay_ms = 500;

struct sweep {
    unit16 folder[path_capacity];  // where the runs unpack, no trailing backslash
};

// The sweep this parent started, for the main thread to stop.
static background_work* started_sweep;

// folder\<leaf's text before its first placeholder>*<suffix>, e.g.
// C:\Temp\onefile_*.mark: the system lists only likely names, the match on
// each name decides.
static void compose_search_pattern(unit16* out, const unit16* folder, const unit16* leaf) {
    unit16 name[path_capacity];
    size_t n = 0;
    for (const unit16* p = leaf; *p != 0 && *p != '{' && n + 1 < path_capacity; ++p) name[n++] = *p;
    name[n] = 0;
    append_bounded(name, U16("*"), path_capacity);
    append_bounded(name, run_mark_suffix, path_capacity);
    join_path(out, folder, name);
}

// True when the run of the mark called name was claimed and its folder
// removed.
static bool clear_abandoned_run(const unit16* folder, const unit16* name) {
    size_t suffix_length = text16_length(run_mark_suffix);
    if (text16_length(folder) + 1 + text16_length(name) >= path_capacity) return false;
    unit16 path[path_capacity];
    join_path(path, folder, name);
    void* claim = claim_abandoned_run(path);
    if (claim == nullptr) return false;
    path[text16_length(path) - suffix_length] = 0;
    // A link in the folder's place is removed itself, never followed.
    remove_directory_tree(path);
    bool removed = is_gone(path);
    release_claimed_run(claim, path);
    return removed;
}

static void sweep_main(void* context, void* stop) {
    const sweep* s = static_cast<const sweep*>(context);
    // Run folders are the extraction template's last component.
    const unit16* leaf = last_component(extraction_template);
    unit16 pattern[path_capacity];
    compose_search_pattern(pattern, s->folder, leaf);
    WIN32_FIND_DATAW found;
    HANDLE search = find_first_at(pattern, &found, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    ULONGLONG start = GetTickCount64();
    int removed = 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !is_run_mark_name(found.cFileName, leaf, fixed_placeholder_text))
            continue;
        if (clear_abandoned_run(s->folder, found.cFileName)) ++removed;
    } while (removed < runs_per_start && GetTickCount64() - start < sweep_budget_ms &&
             (removed == 0 || !background_work_stopping(stop)) && FindNextFileW(search, &found));
    FindClose(search);
}

void start_sweeping_abandoned(const unit16* run_folder) {
    sweep s;
    copy_bounded(s.folder, run_folder, path_capacity);
    unit16* last = find_last_unit(s.folder, '\\');
    if (last == nullptr) return;
    *last = 0;
    started_sweep = start_background_work(sweep_main, &s, sizeof s, sweep_delay_ms);
}

void stop_sweeping_abandoned() {
    stop_background_work(started_sweep, sweep_join_ms);
    started_sweep = nullptr;
}
