// Recognising names that a path template generates, so that the launcher can
// tell its own extraction folders from anything else with a similar name.
#pragma once
#include "base/text16.h"

// True when name is a text that expanding leaf_template (one path component,
// no backslash) can give: every literal unit the same, {PID} one to ten
// digits, {TIME_US} six digits, {RANDOM} random_text_length characters of
// the random text's alphabet. Placeholders are named as expansion names
// them; a "}" outside a placeholder is literal text, as the expansion
// writes it. A template with any other placeholder, an unclosed "{" or a
// backslash matches nothing. The template is read by the expansion's own
// scanner.
bool name_fits_template(const unit16* name, const unit16* leaf_template);
