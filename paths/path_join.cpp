/*
 * Joins a folder and a name with one backslash, and finds a path's last component by scanning for
 * its last backslash.
 */
#include "paths/path_join.h"

void join_path(unit16* out, const unit16* folder, const unit16* name, size_t capacity) {
    // When out is folder, the copy is skipped and the text is extended in place.
    if (out != folder) copy_bounded(out, folder, capacity);
    append_bounded(out, U16("\\"), capacity);
    append_bounded(out, name, capacity);
}

const unit16* last_component(const unit16* path) {
    const unit16* last = path;
    for (const unit16* p = path; *p != 0; ++p) {
        if (*p == '\\') last = p + 1;
    }
    return last;
}
