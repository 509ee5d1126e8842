// The text of {TIME_US}: the microseconds within the second of the start's
// time, in a fixed number of digits, so that the placeholders' table can
// count them (paths/placeholders.h) and the expansion write them
// (paths/template_expand.h).
#pragma once
#include <stdint.h>

#include "base/text16.h"

enum { time_us_digits = 6 };

// Writes the microseconds within the second of a FILETIME count as
// time_us_digits digits ("%06ld" of count / 10 % 1000000) into out (7
// units).
void format_time_us(int64_t filetime, unit16* out);
