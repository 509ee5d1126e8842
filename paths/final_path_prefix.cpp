#include "paths/final_path_prefix.h"

#include <string.h>

static bool starts_with(const unit16* text, const unit16* prefix) {
    for (; *prefix != 0; ++prefix, ++text) {
        if (*text != *prefix) return false;
    }
    return true;
}

static void remove_leading_units(unit16* text, size_t count) {
    memmove(text, text + count, (text16_length(text + count) + 1) * sizeof(unit16));
}

void strip_final_path_prefix(unit16* path) {
    if (starts_with(path, U16("\\\\?\\")) && path[4] != 0 && path[5] == ':') {
        remove_leading_units(path, 4);
    } else if (starts_with(path, U16("\\\\?\\UNC\\"))) {
        remove_leading_units(path, 6);
        path[0] = '\\';
    }
}

void make_long_path_form(unit16* out, const unit16* path, size_t capacity) {
    const unit16* rest = path;
    const unit16* prefix = U16("\\\\?\\");
    if (starts_with(path, U16("\\\\?\\"))) {
        prefix = U16("");
    } else if (starts_with(path, U16("\\\\.\\"))) {
        rest = path + 4;
    } else if (starts_with(path, U16("\\\\"))) {
        prefix = U16("\\\\?\\UNC\\");
        rest = path + 2;
    }
    copy_bounded(out, prefix, capacity);
    append_bounded(out, rest, capacity);
}
