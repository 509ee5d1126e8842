/*
 * Recognises the names the launcher gives kept folders and their stamp, and builds a sibling's
 * name from a kept folder's name. Each name test first requires payload_identity_length lowercase
 * hexadecimal digits, which stops at a shorter name's terminator because 0 is no digit, and then
 * looks at what follows.
 */
#include "paths/kept_folder_name.h"

static bool is_identity_digit(unit16 c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

static bool starts_with_identity(const unit16* name) {
    for (int i = 0; i < payload_identity_length; ++i) {
        if (!is_identity_digit(name[i])) return false;
    }
    return true;
}

bool is_identity_name(const unit16* name) {
    return starts_with_identity(name) && name[payload_identity_length] == 0;
}

bool is_kept_folder_name(const unit16* name) {
    if (!starts_with_identity(name)) return false;
    unit16 after = name[payload_identity_length];
    // After the identity comes either the end or a dot with at least one more unit, so
    // "<identity>." alone is refused.
    return after == 0 || (after == '.' && name[payload_identity_length + 1] != 0);
}

bool is_kept_stamp_name(const unit16* name) {
    for (size_t i = 0;; ++i) {
        if (upper_ascii(name[i]) != upper_ascii(kept_stamp_name[i])) return false;
        if (name[i] == 0) return true;
    }
}

void compose_sibling_name(unit16* out, size_t capacity, const unit16* name, const unit16* tag, const unit16* unique) {
    unit16 identity[payload_identity_length + 1];
    // Only the first payload_identity_length units are kept, dropping any dot suffix:
    // "0123456789abcdef.old-x" with tag "new" and unique "7" gives "0123456789abcdef.new-7".
    for (int i = 0; i < payload_identity_length; ++i) identity[i] = name[i];
    identity[payload_identity_length] = 0;
    copy_bounded(out, identity, capacity);
    append_bounded(out, U16("."), capacity);
    append_bounded(out, tag, capacity);
    append_bounded(out, U16("-"), capacity);
    append_bounded(out, unique, capacity);
}
