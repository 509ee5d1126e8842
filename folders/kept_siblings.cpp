#include "folders/kept_siblings.h"

#include <stdlib.h>
#include <windows.h>

#include "base/fatal.h"
#include "base/image_constants.h"
#include "folders/background_work.h"
#include "folders/folder_hold.h"
#include "folders/folder_kind.h"
#include "folders/kept_stamp.h"
#include "folders/kept_use.h"
#include "folders/kept_use_rule.h"
#include "folders/remove_tree.h"
#include "paths/kept_folder_name.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"
#include "paths/random_text.h"
#include "payload/directory_cache.h"

// What one start removes at most; a start that meets more leaves the rest
// to the following ones. Names are collected before any is renamed, so the
// renamed ones never come back in the same listing.
enum { folders_per_start = 32 };
// A new sibling's name already taken is drawn again, at most this often.
static const int name_retries = 100;

// kept->base\<the identity that name starts with>.<tag>-<a unique part>
// into out (path_capacity units); name must pass is_kept_folder_name.
static void compose_sibling_path(unit16* out, const kept_folder* kept, const unit16* name, const unit16* tag) {
    // Two names asked for in the same tick of the counter still differ.
    static uint64_t asked;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint32_t seed = random_seed(static_cast<uint64_t>(counter.QuadPart) + ++asked, GetCurrentProcessId(),
                                reinterpret_cast<uintptr_t>(&counter));
    unit16 unique[random_text_length + 1];
    random_text_from_seed(seed, unique);
    unit16 sibling[component_capacity];
    compose_sibling_name(sibling, component_capacity, name, tag, unique);
    join_path(out, kept->base, sibling);
}

void* make_sibling(const kept_folder* kept, unit16* path, bool to_rename) {
    unit16 module_path[path_capacity];
    for (int attempt = 0;; ++attempt) {
        compose_sibling_path(path, kept, kept->identity, filling_tag);
        join_path(module_path, path, application_module_name);
        if (!create_parent_directories(path)) fail_open_for_writing(module_path);
        if (create_directory_at(path)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == name_retries) fail_open_for_writing(module_path);
    }
    void* hold = nullptr;
    if (to_rename) hold = hold_new_folder(path);
    else if (hold_folder(path, &hold) != hold_taken) hold = nullptr;
    if (hold == nullptr) fail_open_for_writing(module_path);
    return hold;
}

bool discard_kept_folder(const kept_folder* kept, const unit16* path) {
    unit16 leaving[path_capacity];
    compose_sibling_path(leaving, kept, last_component(path), leaving_tag);
    if (!rename_unheld_folder(path, leaving)) return false;
    // The stamp goes last: a removal cut short leaves a folder that a later
    // start still knows for the launcher's.
    remove_directory_tree(leaving, kept_stamp_name);
    return true;
}

// Leftovers of any payload ("<identity>.<tag>-..."), and with
// other_payloads the kept folders of other payloads that no start has used
// for long (folders/kept_use_rule.h).
static bool is_candidate(const WIN32_FIND_DATAW& found, const unit16* identity, bool other_payloads, uint64_t now) {
    const unit16* name = found.cFileName;
    if (!is_plain_folder(found.dwFileAttributes)) return false;
    if (!is_kept_folder_name(name) || text16_equal(name, identity)) return false;
    if (!is_identity_name(name)) return true;
    return other_payloads && kept_folder_unused_long(listed_write_time(found), now);
}

// The candidates' names, at most folders_per_start, into names (each
// component_capacity units); returns how many.
static int collect_candidates(const kept_folder* kept, bool other_payloads, unit16* names) {
    unit16 pattern[path_capacity];
    join_path(pattern, kept->base, U16("*"));
    WIN32_FIND_DATAW found;
    HANDLE search = find_first_at(pattern, &found, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    uint64_t now = file_time_now();
    int count = 0;
    do {
        if (is_candidate(found, kept->identity, other_payloads, now))
            copy_bounded(names + count++ * component_capacity, found.cFileName, component_capacity);
    } while (count < folders_per_start && FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// Removes the candidates, as discard_kept_folder does, those with the
// stamp only; between folders it stops once stop (an event, may be null) is
// set.
static void remove_candidates(const kept_folder* kept, bool other_payloads, void* stop) {
    auto* names = static_cast<unit16*>(malloc(folders_per_start * component_capacity * sizeof(unit16)));
    if (names == nullptr) return;
    int count = collect_candidates(kept, other_payloads, names);
    for (int i = 0; i < count && (stop == nullptr || !background_work_stopping(stop)); ++i) {
        unit16 path[path_capacity];
        join_path(path, kept->base, names + i * component_capacity);
        if (has_kept_stamp(path)) discard_kept_folder(kept, path);
    }
    free(names);
}

void remove_unused_kept_folders(const kept_folder* kept, bool other_payloads) {
    remove_candidates(kept, other_payloads, nullptr);
}

// The removal that follows a kept folder put in place, and how long it
// leaves the application's start alone (as the sweep of abandoned runs
// does), and how long the end of the process waits for it.
static background_work* started_removal;
static const unsigned long removal_delay_ms = 500;
static const unsigned long removal_join_ms = 200;

// A start whose application returned before the pause was over lists
// nothing: the next start looks.
static void remove_in_background(void* context, void* stop) {
    if (background_work_stopping(stop)) return;
    remove_candidates(static_cast<const kept_folder*>(context), true, stop);
}

void start_removing_unused_kept_folders(const kept_folder* kept) {
    started_removal = start_background_work(remove_in_background, kept, sizeof *kept, removal_delay_ms);
}

void stop_removing_unused_kept_folders() {
    stop_background_work(started_removal, removal_join_ms);
    started_removal = nullptr;
}
