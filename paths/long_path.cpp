/*
 * A UNC path keeps all but its first backslash after "\\?\UNC", so \\server\share becomes
 * \\?\UNC\server\share.
 */
#include "paths/long_path.h"

void compose_long_path(unit16* out, size_t capacity, const unit16* path) {
    bool prefixed = path[0] == '\\' && path[1] == '\\' && path[2] == '?' && path[3] == '\\';
    bool unc = !prefixed && path[0] == '\\' && path[1] == '\\';
    copy_bounded(out, prefixed ? U16("") : unc ? U16("\\\\?\\UNC") : U16("\\\\?\\"), capacity);
    append_bounded(out, unc ? path + 1 : path, capacity);
}
