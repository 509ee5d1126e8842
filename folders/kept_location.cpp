/*
 * Fills a kept_folder from the template's folder and the identity, joined into its path.
 */
#include "folders/kept_location.h"

#include "paths/path_join.h"
#include "paths/template_folder.h"

void locate_kept_folder(kept_folder* kept, const unit16* template_text, const unit16* identity) {
    folder_from_template(kept->base, template_text);
    join_path(kept->path, kept->base, identity);
    kept->identity = identity;
}
