#include <wchar.h>
#include <windows.h>

#include "base/fatal.h"
#include "paths/template_expand.h"
#include "payload/extract.h"

// Directories known to exist, so that the many files of one directory cost
// one CreateDirectoryW in all. Entries are never removed or freed.
enum { directory_cache_capacity = 1024 };

static unit16* directory_cache[directory_cache_capacity];
static size_t directory_cache_count;

static const unit16 home_template[] = U16("{HOME}");

static void remember_directory(const unit16* path) {
    if (directory_cache_count >= directory_cache_capacity) return;
    // Without memory for the copy the directory still exists; it is just
    // not remembered.
    unit16* copy = _wcsdup(path);
    if (copy != nullptr) directory_cache[directory_cache_count++] = copy;
}

static void seed_directory_cache() {
    unit16 home[path_capacity];
    if (!expand_path_template(home, home_template, path_capacity)) fail_template_expansion(home_template);
    remember_directory(home);
}

bool ensure_directory(const unit16* path) {
    if (directory_cache_count == 0) seed_directory_cache();
    for (size_t i = 0; i < directory_cache_count; ++i) {
        if (text16_equal(path, directory_cache[i])) return true;
    }
    if (path[0] != 0 && path[1] == ':' && path[2] == 0) return true;
    if (!CreateDirectoryW(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    remember_directory(path);
    return true;
}

bool create_parent_directories(const unit16* path) {
    unit16 parent[path_capacity];
    copy_bounded(parent, path, path_capacity);
    size_t n = text16_length(parent);
    size_t separator = 0;
    for (size_t i = n; i-- > 1;) {
        if (parent[i] == '\\') {
            separator = i;
            break;
        }
    }
    if (separator == 0) return true;
    parent[separator] = 0;
    if (ensure_directory(parent)) return true;
    create_parent_directories(parent);
    return ensure_directory(parent);
}
