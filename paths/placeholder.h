// The placeholders a path template may hold ({TEMP}, {PID}, ...), named
// once for the expansion and for the match of generated names.
#pragma once
#include "base/text16.h"

enum placeholder {
    placeholder_temp,
    placeholder_program,
    placeholder_program_base,
    placeholder_program_dir,
    placeholder_pid,
    placeholder_home,
    placeholder_cache_dir,
    placeholder_company,
    placeholder_product,
    placeholder_version,
    placeholder_file_version,
    placeholder_product_version,
    placeholder_random,
    placeholder_time_us,
    placeholder_time,
    placeholder_unknown,
};

// The placeholder called name (letters in either case), or
// placeholder_unknown.
placeholder find_placeholder(const unit16* name);

// True when text equals upper, an upper-case ASCII text, with text's ASCII
// letters compared in either case.
bool equal_ignoring_case(const unit16* text, const char* upper);
