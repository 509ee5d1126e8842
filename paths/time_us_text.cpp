/*
 * Writes {TIME_US} text: FILETIME ticks to microseconds, then the within-second remainder.
 */
#include "paths/time_us_text.h"

void format_time_us(int64_t filetime, unit16* out) {
    format_decimal(out, time_us_digits + 1, static_cast<long>((filetime / 10) % 1000000), time_us_digits);
}
