/*
 * Splits a template into literal runs and brace-delimited placeholders, one piece per call, and
 * names each placeholder by comparing its inner text with the name in each row of the
 * placeholders' table.
 */
#include "paths/template_scan.h"

const char* placeholder_name(placeholder which) {
    return which < placeholder_unknown ? placeholder_row_of(which).name : "";
}

bool equal_ignoring_case(const unit16* text, size_t length, const char* upper) {
    size_t i = 0;
    for (; i < length && upper[i] != 0; ++i) {
        if (upper_ascii(text[i]) != unit16(upper[i])) return false;
    }
    // Both texts must end together: "TEM" against "TEMP" stops with upper[3] not zero and fails,
    // and "TEMPS" fails with i short of length.
    return i == length && upper[i] == 0;
}

static placeholder find_placeholder(const unit16* name, size_t length) {
    for (int i = 0; i < placeholder_unknown; ++i) {
        placeholder which = static_cast<placeholder>(i);
        if (equal_ignoring_case(name, length, placeholder_name(which))) return which;
    }
    return placeholder_unknown;
}

const unit16* next_template_piece(const unit16* text, template_piece* piece) {
    piece->text = text;
    piece->which = placeholder_unknown;
    const unit16* p = text;
    if (*p != '{') {
        while (*p != 0 && *p != '{') ++p;
        piece->kind = template_literal;
        piece->length = static_cast<size_t>(p - text);
        return p;
    }
    for (++p; *p != 0 && *p != '{' && *p != '}'; ++p) {
    }
    if (*p != '}') {
        piece->kind = template_unclosed;
        piece->length = static_cast<size_t>(p - text);
        return p;
    }
    piece->kind = template_placeholder;
    piece->length = static_cast<size_t>(p + 1 - text);
    // For "{TEMP}b" the piece is 6 units, its name is the 4 units between the braces, and the next
    // piece starts at "b".
    piece->which = find_placeholder(text + 1, piece->length - 2);
    return p + 1;
}
