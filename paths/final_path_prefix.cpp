#include "paths/final_path_prefix.h"

#include <string.h>

static bool starts_with(const unit16* text, const unit16* prefix) {
    for (; *prefix != 0; ++prefix, ++text) {
        if (*text != *prefix) return false;
    }
    return true;
}

static void remove_leading_units(unit16* text, size_t count) {
    // Shifts the rest, terminator included, back over the first count units; memmove because both
    // ranges overlap.
    memmove(text, text + count, (text16_length(text + count) + 1) * sizeof(unit16));
}

void strip_final_path_prefix(unit16* path) {
    // A unit after the prefix followed by a colon marks a drive form such as \\?\C:\x, which
    // becomes C:\x.
    if (starts_with(path, U16("\\\\?\\")) && path[4] != 0 && path[5] == ':') {
        remove_leading_units(path, 4);
    } else if (starts_with(path, U16("\\\\?\\UNC\\"))) {
        // Dropping six units of \\?\UNC\server leaves C\server; overwriting the C gives \\server.
        remove_leading_units(path, 6);
        path[0] = '\\';
    }
}

void make_long_path_form(unit16* out, const unit16* path, size_t capacity) {
    const unit16* rest = path;
    const unit16* prefix = U16("\\\\?\\");
    if (starts_with(path, U16("\\\\?\\"))) {
        // Already in long form: copied as it stands.
        prefix = U16("");
    } else if (starts_with(path, U16("\\\\.\\"))) {
        // A device path \\.\X becomes \\?\X.
        rest = path + 4;
    } else if (starts_with(path, U16("\\\\"))) {
        // A network path \\server\share becomes \\?\UNC\server\share.
        prefix = U16("\\\\?\\UNC\\");
        rest = path + 2;
    }
    copy_bounded(out, prefix, capacity);
    append_bounded(out, rest, capacity);
}

static bool is_drive_letter(unit16 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True when the path needs none of the usual path's rewriting, which the
// long form skips: no forward slash, no "." or ".." component.
static bool is_normalized(const unit16* path) {
    for (const unit16* p = path; *p != 0; ++p) {
        if (*p == '/') return false;
        bool starts_component = p == path || p[-1] == '\\';
        if (!starts_component || *p != '.') continue;
        // Only a component of exactly . or .. counts; a name such as .git does not.
        if (p[1] == 0 || p[1] == '\\' || (p[1] == '.' && (p[2] == 0 || p[2] == '\\'))) return false;
    }
    return true;
}

const unit16* long_form_for_call(const unit16* path, unit16* room) {
    if (starts_with(path, U16("\\\\?\\"))) return path;
    bool drive_absolute = is_drive_letter(path[0]) && path[1] == ':' && path[2] == '\\';
    bool network = path[0] == '\\' && path[1] == '\\';
    // The device form's dot is no component.
    const unit16* rest = starts_with(path, U16("\\\\.\\")) ? path + 4 : path;
    // Relative paths, and paths with slashes or dot components, are returned as given; device
    // paths pass as network ones.
    if ((!drive_absolute && !network) || !is_normalized(rest)) return path;
    // room must hold long_form_capacity units; the caller gets back either path or room.
    make_long_path_form(room, path, long_form_capacity);
    return room;
}
