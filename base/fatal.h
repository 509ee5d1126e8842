// Fatal reports. None of these returns: the launcher recovers from no
// failure, and no report runs any clean-up, so a partly written extraction
// directory stays on disk.
#pragma once
#include "base/text16.h"

// Writes message and a newline to standard output, then exit(2).
[[noreturn]] void fail_with_message(const char* message);

// Writes "message ([Error code] system text)" and a newline to standard
// error, then exit(2). code is GetLastError() read right after the call that
// failed; the system text is English, without its trailing line breaks, and
// "Unknown error" where the system has none.
[[noreturn]] void fail_with_system_error(const char* message, unsigned long code);

// Writes "Error, failed to open '<path>' for writing." to standard error
// with the target path of the entry being written, then exit(2).
[[noreturn]] void fail_open_for_writing(const unit16* path);

// Writes "Error, couldn't runtime expand spec '<template>'." to standard
// error, then aborts through fail_fast (no exit code 2).
[[noreturn]] void fail_template_expansion(const unit16* template_text);
