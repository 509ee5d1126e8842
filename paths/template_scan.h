// Reading a path template into its pieces: literal text and {NAME}
// placeholders. The launcher's expansion and the packer's check of a
// template given at pack time both read templates through this one scanner.
#pragma once
#include <stddef.h>

#include "base/text16.h"
#include "paths/placeholders.h"

// The placeholder's name as written in templates ("TEMP", ...).
const char* placeholder_name(placeholder which);

// True when the length units at text equal upper, an upper-case ASCII text,
// ASCII letters of text compared in either case (as placeholder names are).
bool equal_ignoring_case(const unit16* text, size_t length, const char* upper);

enum template_piece_kind {
    // Characters that stand for themselves; a "}" outside a placeholder is
    // one of them. There is no escape for a literal brace.
    template_literal,
    // "{NAME}": which is the placeholder whose name (paths/placeholders.h)
    // matches NAME, ASCII letters without regard to case, or
    // placeholder_unknown.
    template_placeholder,
    // A "{" that no "}" closes before the next "{" or the end. The
    // expansion drops it; a template checked at pack time is refused.
    template_unclosed,
};

struct template_piece {
    template_piece_kind kind;
    const unit16* text;  // where the piece starts in the template
    size_t length;       // its units, braces included
    placeholder which;   // for template_placeholder only
};

// Reads the piece that starts at text, which must not be at the terminator,
// into piece; returns where the next piece starts.
const unit16* next_template_piece(const unit16* text, template_piece* piece);
