/*
 * Joins directory, a backslash and name into out; an empty directory leaves the name behind a lone
 * leading backslash.
 */
#include "paths/entry_path.h"

#include "base/launcher_state.h"

void compose_entry_path(unit16* out, const unit16* directory, const unit16* name) {
    out[0] = 0;
    if (directory[0] != 0) copy_bounded(out, directory, path_capacity);
    append_bounded(out, U16("\\"), path_capacity);
    append_bounded(out, name, path_capacity);
}
