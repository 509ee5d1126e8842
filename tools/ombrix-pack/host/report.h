// Refusals and failures, all reported the same way: one line on stderr,
// "error: " and a message naming the offending path; doubts likewise, with
// "warning: ".
#pragma once

#if defined(__GNUC__)
#define OMBRIX_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define OMBRIX_PRINTF(a, b)
#endif

// Writes "error: <message>\n" to stderr, first ending a progress line that
// may be on screen.
void report_error(const char* format, ...) OMBRIX_PRINTF(1, 2);

// Writes "warning: <message>\n" to stderr, the same way.
void report_warning(const char* format, ...) OMBRIX_PRINTF(1, 2);
