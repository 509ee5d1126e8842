// Where every run unpacks: a new folder in the user's temporary directory,
// named from the parent's process id, the microseconds of its start and a
// random text. The launcher expands it; the sweep of abandoned folders
// recognises the names its last component generates.
#pragma once
#include "base/text16.h"

inline constexpr unit16 extraction_template[] = U16("{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");

// The template's last component: the extraction folder's name.
inline const unit16* extraction_template_leaf() {
    const unit16* leaf = extraction_template;
    for (const unit16* p = extraction_template; *p != 0; ++p) {
        if (*p == '\\') leaf = p + 1;
    }
    return leaf;
}
