/*
 * Writes labelled error and warning lines to stderr. Both public functions open their variadic
 * arguments and hand them to one shared writer, which moves off any progress line first.
 */
#include "ombrix-pack/host/report.h"

#include <stdarg.h>
#include <stdio.h>

#include "ombrix-pack/host/progress.h"

static void report_line(const char* label, const char* format, va_list args) OMBRIX_PRINTF(2, 0);

static void report_line(const char* label, const char* format, va_list args) {
    // Must come before any output, or the message would continue the half-drawn progress line.
    progress_break_line();
    fputs(label, stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
}

void report_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report_line("error: ", format, args);
    va_end(args);
}

void report_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report_line("warning: ", format, args);
    va_end(args);
}
