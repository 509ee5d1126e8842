#include "payload/directory_cache.h"

#include <wchar.h>
#include <windows.h>

#include "base/fatal.h"
#include "paths/long_path_calls.h"
#include "paths/template_expand.h"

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
    if (!create_directory_at(path) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    remember_directory(path);
    return true;
}

// The position of the last backslash in path after its first unit, or 0
// when there is none: the first unit is never taken for a separator.
static size_t last_separator(const unit16* path) {
    for (size_t i = text16_length(path); i-- > 1;) {
        if (path[i] == '\\') return i;
    }
    return 0;
}

// The nearest ancestor first, then one level up at a time while a level
// can't be made (its own parent missing), then back down, each level made
// again: the order of a recursion, in one buffer. Each climb cuts the path
// at a separator, and the way down puts those separators back in turn.
bool create_parent_directories(const unit16* path) {
    unit16 folder[path_capacity];
    copy_bounded(folder, path, path_capacity);
    size_t separator = last_separator(folder);
    if (separator == 0) return true;
    folder[separator] = 0;
    const size_t parent_length = separator;
    bool made = ensure_directory(folder);
    while (!made && (separator = last_separator(folder)) != 0) {
        folder[separator] = 0;
        made = ensure_directory(folder);
    }
    for (size_t length = text16_length(folder); length < parent_length; length = text16_length(folder)) {
        folder[length] = '\\';
        made = ensure_directory(folder);
    }
    return made;
}
