// The default mode's run folder, from the parent's side: filled once, with
// its run mark made first (folders/run_mark.h), and removed at the end of
// the run unless another process of the run still holds the mark.
#pragma once
#include "base/text16.h"

// Parent: unpacks the payload into directory. Once the first name has been
// read (a damaged or empty archive leaves nothing behind), and before the
// folder exists, the run mark is made beside it, the folders above it
// first, so the folder never looks abandoned while this run lives. A mark
// that can't be made is reported as a file that can't be opened, once the
// first entry has shown whether the folder itself can be written: where it
// can't (an unusable TEMP), that entry's report names the path. Every
// failure ends the process with its report and leaves what was written.
void fill_run_folder(const unit16* directory);

// Parent's clean-up, once its child has ended (or been ended): when the
// run's mark can be claimed, deletes directory, trying again up to 20 times,
// 100 ms apart, while it still exists, then removes the mark once the
// folder is gone. A directory whose mark another process of the run still
// holds is left whole for a later start. Never fails the process.
void remove_run_folder(const unit16* directory);
