// The cached mode's kept folder: the payload unpacked once into a folder
// named by its identity, in the folder the extraction template names, and
// run from by every later start of every executable with that payload and
// template. Its siblings there (paths/kept_folder_name.h) are folders being
// filled or on their way out, and the kept folders of other payloads.
#pragma once
#include "base/text16.h"
#include "folders/kept_location.h"

// Leaves directory (path_capacity units) naming a complete folder of this
// payload that this process holds until it ends: the kept folder, found
// complete or put in place (a folder filled beside it, each file flushed to
// the disk, and renamed there, so a folder at kept->path is always complete
// and survives a power loss), or, when that can't be had, a sibling of this
// start's own: the one it filled, when the rename into place stays refused
// (a file below it held open by a scanner), or a new one, when a running
// copy holds a broken kept folder. The kept folder is marked used
// (folders/kept_use.h). One this start put in place, and the first start
// of a day, are followed, off the start's path, by the removal of the
// unused ones beside it (end_kept_folder_work stops it). Failures end the
// process with the launcher's reports (exit code 2), never leaving a partly
// written folder at kept->path.
void take_kept_folder(const kept_folder* kept, unit16* directory);

// Once the application has returned: stops the removal that
// take_kept_folder may have started, waiting for it a short while only.
void end_kept_folder_work();
