/*
 * Decides whether a folder name could have come from a one-component template, by recursive
 * backtracking. fits_from takes one template piece at a time, and literals must match unit for
 * unit. A placeholder either must equal its fixed image text, when fixed_text gives one, or is
 * tried at each length its row allows against the rest. A placeholder of any other shape makes the
 * name fail.
 */
#include "paths/template_match.h"

#include "paths/placeholders.h"
#include "paths/random_text.h"
#include "paths/template_scan.h"

static bool is_digit(unit16 c) { return c >= '0' && c <= '9'; }

static bool fits_from(const unit16* name, const unit16* pattern, fixed_placeholder_text_fn fixed_text);

// The shortest and longest run of units the placeholder's values take, and
// which units; false for a placeholder without a known shape.
static bool value_shape(placeholder which, size_t* fewest, size_t* most, bool (**unit_fits)(unit16)) {
    if (which == placeholder_unknown) return false;
    const placeholder_row& row = placeholder_row_of(which);
    if (row.units == units_digits) *unit_fits = is_digit;
    else if (row.units == units_random_text) *unit_fits = is_random_text_unit;
    else return false;
    *fewest = row.fewest;
    *most = row.most;
    return true;
}

// Tries every length the placeholder's value may have against the rest of
// the name.
static bool fixed_text_fits(const unit16* name, const unit16* text, const unit16* rest,
                            fixed_placeholder_text_fn fixed_text) {
    size_t n = text16_length(text);
    for (size_t i = 0; i < n; ++i) {
        // A name that ends early fails here, since its terminator differs from a nonzero text
        // unit, so nothing past it is read.
        if (name[i] != text[i]) return false;
    }
    return fits_from(name + n, rest, fixed_text);
}

static bool placeholder_fits(const unit16* name, placeholder which, const unit16* rest,
                             fixed_placeholder_text_fn fixed_text) {
    if (fixed_text != nullptr) {
        if (const unit16* text = fixed_text(which)) return fixed_text_fits(name, text, rest, fixed_text);
    }
    size_t fewest = 0, most = 0;
    bool (*unit_fits)(unit16) = nullptr;
    if (!value_shape(which, &fewest, &most, &unit_fits)) return false;
    // Example: {PID} (1 to 10 digits) against "4821_x" with rest "_x". Length 0 is below fewest,
    // lengths 1 to 3 leave "_" facing a digit, and length 4 leaves "_x" against "_x", which fits.
    for (size_t length = 0; length <= most; ++length) {
        if (length >= fewest && fits_from(name + length, rest, fixed_text)) return true;
        // The terminator or a unit outside the shape stops the search, because the value cannot
        // extend over it.
        if (name[length] == 0 || !unit_fits(name[length])) return false;
    }
    return false;
}

static bool fits_from(const unit16* name, const unit16* pattern, fixed_placeholder_text_fn fixed_text) {
    // An exhausted template fits only an exhausted name.
    if (*pattern == 0) return *name == 0;
    template_piece piece;
    const unit16* rest = next_template_piece(pattern, &piece);
    switch (piece.kind) {
        case template_literal:
            for (size_t i = 0; i < piece.length; ++i) {
                // A literal holding a backslash fits no name, since the name is a single
                // component.
                if (piece.text[i] == '\\' || name[i] != piece.text[i]) return false;
            }
            return fits_from(name + piece.length, rest, fixed_text);
        case template_placeholder:
            return placeholder_fits(name, piece.which, rest, fixed_text);
        // An unclosed placeholder falls through to a failed match.
        case template_unclosed:
            break;
    }
    return false;
}

bool name_fits_template(const unit16* name, const unit16* leaf_template, fixed_placeholder_text_fn fixed_text) {
    return fits_from(name, leaf_template, fixed_text);
}
