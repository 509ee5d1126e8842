#include "base/fatal.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "base/fail_fast.h"
#include "base/system_error_text.h"

// English (United States): reports read the same on every machine.
static const DWORD report_language = 0x0409;
static const char unknown_error_text[] = "Unknown error";

#ifdef OMBRIX_SPLASH
static void (*volatile before_reports)();

void run_before_reports(void (*step)()) { before_reports = step; }
#endif

// The row of which, once the step before reports has run.
static const report_row& begin_report(report which) {
#ifdef OMBRIX_SPLASH
    void (*step)() = before_reports;
    if (step != nullptr) step();
#endif
    return report_row_of(which);
}

static FILE* stream_of(const report_row& row) {
    return row.stream == report_to_stdout ? stdout : stderr;
}

[[noreturn]] static void end_after(const report_row& row) {
    if (row.ending == ends_with_fail_fast) {
        fflush(stream_of(row));
        fail_fast();
    }
    exit(2);
}

void fail_with_message(report which) {
    const report_row& row = begin_report(which);
    fputs(row.text, stream_of(row));
    fputs("\n", stream_of(row));
    end_after(row);
}

// " ([Error <code>] <system text>)", the system's English text without its
// line breaks, or unknown_error_text where the system has none.
static void write_system_error(FILE* stream, unsigned long code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_FROM_SYSTEM,
                             nullptr, code, report_language, reinterpret_cast<char*>(&text), 0, nullptr);
    if (n > 0 && text != nullptr) {
        trim_trailing_line_breaks(text, n);
    } else {
        text = const_cast<char*>(unknown_error_text);
    }
    fprintf(stream, " ([Error %ld] %s)", error_code_as_signed(code), text);
}

void fail_with_system_error(report which, unsigned long code) {
    const report_row& row = begin_report(which);
    fputs(row.text, stream_of(row));
    write_system_error(stream_of(row), code);
    fputs("\n", stream_of(row));
    end_after(row);
}

// Paths and templates go out in the narrow encoding of the process (the ANSI
// code page), a '?' standing for what it cannot represent; the launcher never
// changes the runtime's locale. Best-fit mapping stays off: it would print a
// look-alike (l for U+0142) and show a path that differs from the real one
// without a mark. A UTF-8 code page lacks nothing and takes neither the flag
// nor a default character.
static void write_narrow(FILE* stream, const unit16* text) {
    char narrow[3 * 4096 + 1];
    bool utf8 = GetACP() == CP_UTF8;
    int n = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, -1, narrow, sizeof narrow,
                                utf8 ? nullptr : "?", nullptr);
    if (n <= 0) {
        size_t i = 0;
        for (; text[i] != 0 && i + 1 < sizeof narrow; ++i) narrow[i] = text[i] < 0x80 ? char(text[i]) : '?';
        narrow[i] = 0;
    }
    fputs(narrow, stream);
}

// The quoted forms; with_error, the system's error of code after them.
[[noreturn]] static void fail_quoting(report which, const unit16* quoted, bool with_error, unsigned long code) {
    const report_row& row = begin_report(which);
    FILE* stream = stream_of(row);
    fputs(row.text, stream);
    write_narrow(stream, quoted);
    fputs(row.closing, stream);
    if (with_error) write_system_error(stream, code);
    fputs("\n", stream);
    end_after(row);
}

void fail_open_for_writing(const unit16* path) {
    fail_quoting(report_open_failed, path, false, 0);
}

void fail_template_expansion(const unit16* template_text) {
    fail_quoting(report_expansion_failed, template_text, false, 0);
}

void fail_program_start(const unit16* path, unsigned long code) {
    fail_quoting(report_program_failed, path, true, code);
}
