/*
 * Writes "error: " and the formatted message to stderr, first ending any open progress line.
 */
#include "ombrix-pack/report.h"

#include <stdarg.h>
#include <stdio.h>

#include "ombrix-pack/progress.h"

void report_error(const char* format, ...) {
    progress_break_line();
    fputs("error: ", stderr);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}
