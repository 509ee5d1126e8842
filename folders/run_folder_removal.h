// The default mode's run folder at the end of the run: removed unless
// another process of the run still holds its mark (folders/run_mark.h).
#pragma once
#include "base/text16.h"

// Parent's clean-up, once its child has ended (or been ended), or a console
// event or the end of the session: when the run's mark can be claimed,
// deletes directory, trying again up to 20 times, 100 ms apart, while it
// still exists, then removes the mark once the folder is gone. A directory
// whose mark another process of the run still holds is left whole for a
// later start. Before this process has made the folder
// (folders/run_folder_made.h), nothing at directory's path is touched: only
// the mark goes, if this process made one. Never fails the process.
void remove_run_folder(const unit16* directory);
