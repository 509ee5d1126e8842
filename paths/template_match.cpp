#include "paths/template_match.h"

#include "paths/placeholder.h"
#include "paths/random_text.h"
#include "paths/template_expand.h"

// Longer names are no placeholder the match knows.
enum { placeholder_name_capacity = 16 };
// A process id is a 32-bit number written without leading zeros.
enum { pid_digits_most = 10 };

static bool is_digit(unit16 c) { return c >= '0' && c <= '9'; }

static bool fits_from(const unit16* name, const unit16* pattern);

// The shortest and longest run of units the placeholder's values take, and
// which units; false for a placeholder without a known shape.
static bool value_shape(placeholder which, size_t* fewest, size_t* most, bool (**unit_fits)(unit16)) {
    switch (which) {
        case placeholder_pid:
            *fewest = 1;
            *most = pid_digits_most;
            *unit_fits = is_digit;
            return true;
        case placeholder_time_us:
            *fewest = *most = time_us_digits;
            *unit_fits = is_digit;
            return true;
        case placeholder_random:
            *fewest = *most = random_text_length;
            *unit_fits = is_random_text_unit;
            return true;
        default:
            return false;
    }
}

// pattern points just after a '{': tries every length the value may have
// against the rest of the name.
static bool placeholder_fits(const unit16* name, const unit16* pattern) {
    unit16 placeholder_name[placeholder_name_capacity];
    size_t n = 0;
    for (; pattern[n] != '}'; ++n) {
        if (pattern[n] == 0 || n + 1 >= placeholder_name_capacity) return false;
        placeholder_name[n] = pattern[n];
    }
    placeholder_name[n] = 0;
    const unit16* rest = pattern + n + 1;
    size_t fewest = 0, most = 0;
    bool (*unit_fits)(unit16) = nullptr;
    if (!value_shape(find_placeholder(placeholder_name), &fewest, &most, &unit_fits)) return false;
    for (size_t length = 0; length <= most; ++length) {
        if (length >= fewest && fits_from(name + length, rest)) return true;
        if (name[length] == 0 || !unit_fits(name[length])) return false;
    }
    return false;
}

static bool fits_from(const unit16* name, const unit16* pattern) {
    for (;; ++name, ++pattern) {
        if (*pattern == '{') return placeholder_fits(name, pattern + 1);
        if (*pattern == '\\' || *pattern == '}') return false;
        if (*pattern != *name) return false;
        if (*pattern == 0) return true;
    }
}

bool name_fits_template(const unit16* name, const unit16* leaf_template) {
    return fits_from(name, leaf_template);
}
