// Path templates: UTF-16 text in which {NAME} placeholders stand for values
// known only at run time ({TEMP}, {PID}, {RANDOM}, ...).
#pragma once
#include <stddef.h>

#include "base/text16.h"
#include "paths/template_scan.h"

// Expands template_text into output (capacity units, terminator included).
// True when the whole template was expanded. False, with output holding the
// text produced so far, when a placeholder name is unknown or empty, a
// literal character does not fit, the temporary directory can't be had or
// does not fit, or a shell folder query fails. Aborts when another value
// does not fit, when OMBRIX_ONEFILE_PARENT holds a non-digit, or when the
// program has no first argument. {PID}, {RANDOM}, {TIME_US} and {TIME} take
// their hand-off variable when set, and otherwise store what they generate
// there, so a child with the parent's environment expands the same text.
bool expand_path_template(unit16* output, const unit16* template_text, size_t capacity);

// The image's text for {COMPANY}, {PRODUCT}, {VERSION}, {FILE_VERSION} and
// {PRODUCT_VERSION}, the same on every start; null for other placeholders.
const unit16* fixed_placeholder_text(placeholder which);
