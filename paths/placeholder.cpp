/*
 * Matches a placeholder's name against a table of upper-case names kept in the order of enum
 * placeholder, so a name's index is its enum value.
 */
#include "paths/placeholder.h"

// In the order of enum placeholder.
static const char* const placeholder_names[] = {
    "TEMP",    "PROGRAM", "PROGRAM_BASE", "PROGRAM_DIR",  "PID",
    "HOME",    "CACHE_DIR", "COMPANY",    "PRODUCT",      "VERSION",
    "FILE_VERSION", "PRODUCT_VERSION", "RANDOM", "TIME_US", "TIME",
};

static unit16 fold_ascii(unit16 c) { return (c >= 'a' && c <= 'z') ? unit16(c - 32) : c; }

bool equal_ignoring_case(const unit16* text, const char* upper) {
    for (; *upper != 0; ++text, ++upper) {
        if (fold_ascii(*text) != unit16(*upper)) return false;
    }
    // A longer text fails here: "TEMPX" matches all four letters of "TEMP" but ends on X, not the
    // terminator.
    return *text == 0;
}

placeholder find_placeholder(const unit16* name) {
    for (int i = 0; i < placeholder_unknown; ++i) {
        if (equal_ignoring_case(name, placeholder_names[i])) return static_cast<placeholder>(i);
    }
    return placeholder_unknown;
}
