/*
 * Turns the extraction template into a full folder path without trailing backslashes, reporting a
 * failed expansion before make_path_absolute sees partial text.
 */
#include "paths/template_folder.h"

#include "base/fatal.h"
#include "paths/exe_path.h"
#include "paths/template_expand.h"

void folder_from_template(unit16* folder, const unit16* template_text) {
    if (!expand_path_template(folder, template_text, path_capacity)) fail_template_expansion(template_text);
    make_path_absolute(folder);
    size_t n = text16_length(folder);
    while (n > 0 && folder[n - 1] == '\\') folder[--n] = 0;
}
