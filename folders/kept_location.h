// Where the cached mode's kept folder lies: the folder the extraction
// template names, and in it the payload's own folder, named by its
// identity. The kept folder (folders/kept_folder.h) and its siblings
// (folders/kept_siblings.h) are found from here.
#pragma once
#include "base/text16.h"

struct kept_folder {
    unit16 base[path_capacity];  // the template's folder, where the kept folders lie side by side
    unit16 path[path_capacity];  // base\<identity>: this payload's kept folder
    const unit16* identity;      // the payload's identity, the kept folder's name
};

// Fills kept: base from template_text (paths/template_folder.h, which
// reports a failed expansion), path from base and identity.
void locate_kept_folder(kept_folder* kept, const unit16* template_text, const unit16* identity);
