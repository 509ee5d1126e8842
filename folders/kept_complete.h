// Whether a kept folder still holds the whole payload, found from one
// listing of its tree: no file is opened or read.
#pragma once
#include <stdint.h>

#include "base/text16.h"

// True when the tree below directory lists the launcher's stamp at its top
// and, besides it, exactly entry_count files (anything but a plain folder
// counts as one) whose sizes add up to content_bytes. A file removed, cut
// short, grown or added, or a folder that can't be listed, gives false.
bool kept_folder_is_complete(const unit16* directory, uint64_t entry_count, uint64_t content_bytes);
