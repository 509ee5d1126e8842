// Recognising names that a path template generates, so that the launcher can
// tell its own extraction folders from anything else with a similar name.
#pragma once
#include "base/text16.h"
#include "paths/template_scan.h"

// The text a placeholder gives on every start ({COMPANY}, {PRODUCT} and
// the versions), or null for one whose value is not fixed.
typedef const unit16* (*fixed_placeholder_text_fn)(placeholder which);

// True when name is a text that expanding leaf_template (one path component,
// no backslash) can give: every literal unit the same, a placeholder of
// digits or random text (paths/placeholders.h: {PID}, {TIME_US}, {TIME},
// {RANDOM}) as many units of its kind as its row allows, and a placeholder
// for which fixed_text (may be null) gives a text exactly that text.
// Placeholders are named as expansion names them; a "}" outside a
// placeholder is literal text, as the expansion writes it. A template with
// any other placeholder, an unclosed "{" or a backslash matches nothing.
// The template is read by the expansion's own scanner.
bool name_fits_template(const unit16* name, const unit16* leaf_template, fixed_placeholder_text_fn fixed_text);
