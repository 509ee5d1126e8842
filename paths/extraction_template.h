// Where every run unpacks: a new folder in the user's temporary directory,
// named from the parent's process id, the microseconds of its start and a
// random text. The launcher expands it, and the sweep of abandoned folders
// recognises names of this shape in the folder its last step names.
#pragma once
#include "base/text16.h"

inline constexpr unit16 extraction_template[] = U16("{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");
