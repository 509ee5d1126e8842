#include "process/missing_dll.h"

#include <windows.h>

#include "base/fatal.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"
#include "process/module_imports.h"

namespace {

// How deep the walk follows packed DLLs, and how many names it looks at:
// more than any application's chain; a loop of imports ends at the names
// already seen.
enum { deepest_walk = 16, names_most = 256 };

// The walk's state, module-level: it runs once, on the reporting thread,
// as the process ends.
const unit16* walk_directory;
unit16 system_folder[path_capacity];
unit16 seen[names_most][import_name_capacity];
size_t seen_count;
unit16 found[import_name_capacity];
bool walk_found;

bool name_is(const unit16* name, const char* prefix) {
    for (; *prefix != 0; ++name, ++prefix)
        if (upper_ascii(*name) != upper_ascii(static_cast<unit16>(*prefix))) return false;
    return true;
}

// Names compared as Windows compares DLL names: without regard to ASCII case.
bool same_name(const unit16* a, const unit16* b) {
    for (; *a != 0 && upper_ascii(*a) == upper_ascii(*b); ++a, ++b) {
    }
    return upper_ascii(*a) == upper_ascii(*b);
}

// Records name as seen; false when it was already, or the record is full.
bool see_first_time(const unit16* name) {
    for (size_t i = 0; i < seen_count; ++i)
        if (same_name(seen[i], name)) return false;
    if (seen_count == names_most) return false;
    copy_bounded(seen[seen_count++], name, import_name_capacity);
    return true;
}

bool is_file(const unit16* folder, const unit16* name) {
    unit16 path[path_capacity];
    join_path(path, folder, name);
    const DWORD attributes = attributes_at(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool walk_imports(const unit16* path, int depth);

struct walk_step {
    int depth;
};

// One import of the DLL at depth: found beside the module (then its own
// imports are walked), in the system folder, an API set, or missing.
bool visit_import(const char* narrow, void* context) {
    const walk_step* step = static_cast<const walk_step*>(context);
    unit16 name[import_name_capacity];
    size_t i = 0;
    for (; narrow[i] != 0; ++i) name[i] = static_cast<unsigned char>(narrow[i]);
    name[i] = 0;
    if (name_is(name, "api-ms-") || name_is(name, "ext-ms-") || !see_first_time(name)) return true;
    if (is_file(walk_directory, name)) {
        if (step->depth + 1 >= deepest_walk) return true;
        unit16 packed[path_capacity];
        join_path(packed, walk_directory, name);
        walk_imports(packed, step->depth + 1);
        return !walk_found;
    }
    if (is_file(system_folder, name)) return true;
    copy_bounded(found, name, import_name_capacity);
    walk_found = true;
    return false;
}

// Needs path, a file to read. Walks its imports, mapped read-only; false
// when it can't be read or is no PE image.
bool walk_imports(const unit16* path, int depth) {
    const HANDLE file =
        create_file_at(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    const HANDLE mapping = GetFileSizeEx(file, &size) && size.QuadPart > 0
                               ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)
                               : nullptr;
    const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    walk_step step = {depth};
    const bool read = view != nullptr && visit_module_imports(static_cast<const unsigned char*>(view),
                                                              static_cast<size_t>(size.QuadPart), visit_import, &step);
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(file);
    return read;
}

}  // namespace

bool find_missing_dll(const unit16* directory, const unit16* module_path, unit16* missing, size_t capacity) {
    const UINT n = GetSystemDirectoryW(system_folder, path_capacity);
    if (n == 0 || n >= path_capacity) return false;
    walk_directory = directory;
    seen_count = 0;
    walk_found = false;
    walk_imports(module_path, 0);
    if (!walk_found) return false;
    copy_bounded(missing, found, capacity);
    return true;
}

void fail_module_load(unsigned long code, const unit16* directory, const unit16* module_path) {
    unit16 missing[import_name_capacity];
    if (code == ERROR_MOD_NOT_FOUND && find_missing_dll(directory, module_path, missing, import_name_capacity))
        fail_with_missing_dll(code, missing);
    fail_with_system_error(report_load_failed, code);
}
