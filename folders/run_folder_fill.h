// The default mode's run folder, from the parent's side: filled once, with
// its run mark made first (folders/run_mark.h); removed at the end of the
// run by folders/run_folder_removal.h.
#pragma once
#include "base/text16.h"

// Parent: unpacks the payload into directory, a folder it makes new. Once
// the first name has been read (a damaged or empty archive leaves nothing
// behind), and before anything is written, the folders above it are made,
// then the run mark beside it, then the folder itself, so the folder never
// looks abandoned while this run lives. A folder that can't be made new
// (an unusable TEMP, or something already at its path) is reported as the
// first file that can't be opened; a mark that can't be made as the mark
// that can't be opened, with no folder left. Every failure ends the process
// with its report and leaves what was written. once_made (may be null)
// runs once the folder and its mark are there, before any file is written.
void fill_run_folder(const unit16* directory, void (*once_made)());
