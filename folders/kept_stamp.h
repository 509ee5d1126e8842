// The kept folder's stamp: a small file at the top of each folder the
// launcher makes in cached mode (named kept_stamp_name,
// paths/kept_folder_name.h), written before anything else, so a folder of
// the launcher's is known for one even when a start that was filling it was
// cut short. It says who made the folder, nothing about who uses it: that
// is the hold's matter (folders/folder_hold.h).
#pragma once
#include "base/text16.h"

// Writes the stamp at the top of folder (replacing one already there) and
// flushes it to the disk; false when it can't be written whole.
bool write_kept_stamp(const unit16* folder);

// True when the top of folder holds the launcher's stamp.
bool has_kept_stamp(const unit16* folder);
