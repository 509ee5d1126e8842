#pragma once
#include "launcher/text16.h"

// This executable's module file name as GetModuleFileNameW gives it (4096
// units), fetched on first use and kept; a failed query aborts.
const unit16* module_file_name();
