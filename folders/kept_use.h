// The use of a kept folder, as the rule of folders/kept_use_rule.h reads
// it: the folder's own last-write time, set by every start that runs from
// it.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "base/text16.h"

// Marks the kept folder at path used now, and returns when it was used
// before (its last-write time; 0 when it can't be read or set). A folder
// that can't be opened for it is left as it is: it then counts as unused
// since its last mark.
uint64_t mark_kept_folder_used(const unit16* path);

// Sets the last use of the kept folder at path to time (a file time), as
// mark_kept_folder_used does with now; *before (may be null) gets the time
// it had. False when the folder can't be opened, or a time read or set.
// Tests and benchmarks make a folder look unused for days by it.
bool set_kept_folder_use(const unit16* path, uint64_t time, uint64_t* before);

// Now, as a file time.
uint64_t file_time_now();

// The last-write time of an entry as its folder's listing gives it.
uint64_t listed_write_time(const WIN32_FIND_DATAW& found);
