// From the image's extraction template to the folder it names: one step for
// both modes, the default mode's per-run folder and the cached mode's folder
// of kept folders.
#pragma once
#include "base/text16.h"

// Expands template_text into folder (path_capacity units), makes it a full
// path and trims its trailing backslashes. A failed expansion is reported
// with fail_template_expansion before the full-path step: that step aborts
// on the partial (often empty) text, and the user would see no message at
// all. A full path of more than 4095 units aborts.
void folder_from_template(unit16* folder, const unit16* template_text);
