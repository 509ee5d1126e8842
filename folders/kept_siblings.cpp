#include "folders/kept_siblings.h"

#include <stdlib.h>
#include <windows.h>

#include "base/fatal.h"
#include "folders/folder_hold.h"
#include "folders/folder_kind.h"
#include "folders/kept_stamp.h"
#include "folders/remove_tree.h"
#include "paths/kept_folder_name.h"
#include "paths/path_join.h"
#include "paths/random_text.h"
#include "payload/extract.h"
#include "payload/payload_summary.h"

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
        if (CreateDirectoryW(path, nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == name_retries) fail_open_for_writing(module_path);
    }
    void* hold = nullptr;
    if (to_rename) hold = hold_new_folder(path);
    else if (hold_folder(path, &hold) != hold_taken) hold = nullptr;
    if (hold == nullptr) fail_open_for_writing(module_path);
    return hold;
}

// A link or a file goes by itself; only a plain folder has a tree to remove.
static void remove_renamed(const unit16* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
        return;
    }
    if (!is_plain_folder(attributes)) {
        RemoveDirectoryW(path);
        return;
    }
    remove_directory_tree(path);
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) write_kept_stamp(path);
}

bool discard_kept_folder(const kept_folder* kept, const unit16* path) {
    unit16 leaving[path_capacity];
    compose_sibling_path(leaving, kept, last_component(path), leaving_tag);
    if (!rename_unheld_folder(path, leaving)) return false;
    remove_renamed(leaving);
    return true;
}

static bool is_candidate(const WIN32_FIND_DATAW& found, const unit16* identity, bool other_payloads) {
    const unit16* name = found.cFileName;
    if (!is_plain_folder(found.dwFileAttributes)) return false;
    if (!is_kept_folder_name(name) || text16_equal(name, identity)) return false;
    return other_payloads || !is_identity_name(name);
}

// The candidates' names, at most folders_per_start, into names (each
// component_capacity units); returns how many.
static int collect_candidates(const kept_folder* kept, bool other_payloads, unit16* names) {
    unit16 pattern[path_capacity];
    join_path(pattern, kept->base, U16("*"));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (is_candidate(found, kept->identity, other_payloads))
            copy_bounded(names + count++ * component_capacity, found.cFileName, component_capacity);
    } while (count < folders_per_start && FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

void remove_unused_kept_folders(const kept_folder* kept, bool other_payloads) {
    auto* names = static_cast<unit16*>(malloc(folders_per_start * component_capacity * sizeof(unit16)));
    if (names == nullptr) return;
    int count = collect_candidates(kept, other_payloads, names);
    for (int i = 0; i < count; ++i) {
        unit16 path[path_capacity];
        join_path(path, kept->base, names + i * component_capacity);
        if (has_kept_stamp(path)) discard_kept_folder(kept, path);
    }
    free(names);
}
