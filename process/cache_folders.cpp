#include "process/cache_folders.h"

#include <stdlib.h>
#include <windows.h>

#include "base/launcher_state.h"
#include "paths/cache_folder_name.h"
#include "paths/entry_path.h"
#include "paths/random_text.h"
#include "process/folder_hold.h"
#include "process/remove_tree.h"

// What one start removes at most; a start that meets more leaves the rest
// to the following ones. Names are collected before any is renamed, so the
// renamed ones never come back in the same listing.
enum { folders_per_start = 32 };
// A component the system lists has at most 255 units.
enum { name_capacity = 256 };

void compose_sibling_path(unit16* out, const unit16* base, const unit16* name, const unit16* tag) {
    // Two names asked for in the same tick of the counter still differ.
    static uint64_t asked;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint32_t seed = random_seed(static_cast<uint64_t>(counter.QuadPart) + ++asked, GetCurrentProcessId(),
                                reinterpret_cast<uintptr_t>(&counter));
    unit16 unique[random_text_length + 1];
    random_text_from_seed(seed, unique);
    unit16 leaf[name_capacity];
    compose_sibling_name(leaf, name_capacity, name, tag, unique);
    compose_entry_path(out, base, leaf);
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
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveDirectoryW(path);
        return;
    }
    remove_directory_tree(path);
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) write_folder_mark(path);
}

bool discard_cache_folder(const unit16* base, const unit16* name) {
    unit16 path[path_capacity];
    unit16 leaving[path_capacity];
    compose_entry_path(path, base, name);
    compose_sibling_path(leaving, base, name, leaving_tag);
    if (!rename_unheld_folder(path, leaving)) return false;
    remove_renamed(leaving);
    return true;
}

static bool is_candidate(const WIN32_FIND_DATAW& found, const unit16* identity, bool other_payloads) {
    const unit16* name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    if (!is_cache_folder_name(name) || text16_equal(name, identity)) return false;
    return other_payloads || !is_identity_name(name);
}

// The candidates' names, at most folders_per_start, into names (each
// name_capacity units); returns how many.
static int collect_candidates(const unit16* base, const unit16* identity, bool other_payloads, unit16* names) {
    unit16 pattern[path_capacity];
    compose_entry_path(pattern, base, U16("*"));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (is_candidate(found, identity, other_payloads))
            copy_bounded(names + count++ * name_capacity, found.cFileName, name_capacity);
    } while (count < folders_per_start && FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

void remove_unused_cache_folders(const unit16* base, const unit16* identity, bool other_payloads) {
    auto* names = static_cast<unit16*>(malloc(folders_per_start * name_capacity * sizeof(unit16)));
    if (names == nullptr) return;
    int count = collect_candidates(base, identity, other_payloads, names);
    for (int i = 0; i < count; ++i) {
        const unit16* name = names + i * name_capacity;
        unit16 path[path_capacity];
        compose_entry_path(path, base, name);
        if (has_folder_mark(path)) discard_cache_folder(base, name);
    }
    free(names);
}
