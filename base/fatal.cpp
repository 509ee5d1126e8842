#include "base/fatal.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "base/fail_fast.h"
#include "base/report_title.h"
#include "base/system_error_text.h"

// English (United States): reports read the same on every machine.
static const DWORD report_language = 0x0409;
static const char unknown_error_text[] = "Unknown error";

// A report's lines, as narrow text of the process's code page: what its
// stream gets, and what a message box shows where nobody could see the
// stream. Room for a quoted path or template of path_capacity units at up
// to three bytes each, and the fixed texts around it.
enum { report_text_capacity = 3 * path_capacity + 1024 };

struct report_text {
    char text[report_text_capacity];
    size_t length;
};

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

// Appends text, cut short should it not fit (a report's fixed texts and
// one path always do).
static void append(report_text* out, const char* text) {
    while (*text != 0 && out->length + 1 < report_text_capacity) out->text[out->length++] = *text++;
    out->text[out->length] = 0;
}

// " ([Error <code>] <system text>)": code as a signed 32-bit number, the
// system's English text without its line breaks, or unknown_error_text
// where the system has none.
static void append_system_error(report_text* out, unsigned long code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_FROM_SYSTEM,
                             nullptr, code, report_language, reinterpret_cast<char*>(&text), 0, nullptr);
    if (n > 0 && text != nullptr) {
        trim_trailing_line_breaks(text, n);
    } else {
        text = const_cast<char*>(unknown_error_text);
    }
    char number[24];
    sprintf(number, "%ld", error_code_as_signed(code));
    append(out, " ([Error ");
    append(out, number);
    append(out, "] ");
    append(out, text);
    append(out, ")");
}

// Paths and templates go out in the narrow encoding of the process (the ANSI
// code page), a '?' standing for what it cannot represent; the launcher never
// changes the runtime's locale. Best-fit mapping stays off: it would print a
// look-alike (l for U+0142) and show a path that differs from the real one
// without a mark. A UTF-8 code page lacks nothing and takes neither the flag
// nor a default character.
static void append_narrow(report_text* out, const unit16* text) {
    char narrow[3 * path_capacity + 1];
    bool utf8 = GetACP() == CP_UTF8;
    int n = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, -1, narrow, sizeof narrow,
                                utf8 ? nullptr : "?", nullptr);
    if (n <= 0) {
        size_t i = 0;
        for (; text[i] != 0 && i + 1 < sizeof narrow; ++i) narrow[i] = text[i] < 0x80 ? char(text[i]) : '?';
        narrow[i] = 0;
    }
    append(out, narrow);
}

// "<text><quoted><closing>"
static void append_quoted(report_text* out, const report_row& row, const unit16* quoted) {
    append(out, row.text);
    append_narrow(out, quoted);
    append(out, row.closing);
}

// Whether the report's standard stream is there: a console, a pipe, a file,
// a device. A program started from a shortcut or by Explorer without a
// console has none (a null handle), and a handle it inherited may be stale
// (not a handle of this process).
static bool stream_is_there(const report_row& row) {
    const HANDLE handle = GetStdHandle(row.stream == report_to_stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// Whether a window of this process can be seen: its window station is the
// interactive one. A service's and a scheduled task's that runs whether or
// not its user is logged on are not: a box there would wait, unseen, for a
// click that never comes.
static bool desktop_is_visible() {
    const HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    return station != nullptr && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

// Needs the report's text without its last line break. Shows it in a
// message box titled with the product's name (report_title.h)
// and returns once the user closes it; returns at once where no window can
// be made (no desktop, no display).
static void show_in_box(const report_text& out) {
    unit16 wide[report_text_capacity];
    if (MultiByteToWideChar(CP_ACP, 0, out.text, -1, wide, report_text_capacity) <= 0) return;
    MessageBoxW(nullptr, wide, report_title(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Writes out and a newline to the row's stream; when that stream is not
// there and the desktop can be seen, shows out in a message box too. Then
// ends the process as the row says.
[[noreturn]] static void deliver(const report_row& row, report_text* out) {
    if (!stream_is_there(row) && desktop_is_visible()) show_in_box(*out);
    FILE* stream = stream_of(row);
    fputs(out->text, stream);
    fputs("\n", stream);
    if (row.ending == ends_with_fail_fast) {
        fflush(stream);
        fail_fast();
    }
    exit(2);
}

void fail_with_message(report which) {
    const report_row& row = begin_report(which);
    report_text out = {};
    append(&out, row.text);
    deliver(row, &out);
}

void fail_with_system_error(report which, unsigned long code) {
    const report_row& row = begin_report(which);
    report_text out = {};
    append(&out, row.text);
    append_system_error(&out, code);
    deliver(row, &out);
}

void fail_with_missing_dll(unsigned long code, const unit16* dll_name) {
    const report_row& row = begin_report(report_load_failed);
    report_text out = {};
    append(&out, row.text);
    append_system_error(&out, code);
    append(&out, "\n");
    append_quoted(&out, report_row_of(report_missing_dll), dll_name);
    deliver(row, &out);
}

void fail_open_for_writing(const unit16* path) {
    const report_row& row = begin_report(report_open_failed);
    report_text out = {};
    append_quoted(&out, row, path);
    deliver(row, &out);
}

void fail_template_expansion(const unit16* template_text) {
    const report_row& row = begin_report(report_expansion_failed);
    report_text out = {};
    append_quoted(&out, row, template_text);
    deliver(row, &out);
}

void fail_program_start(const unit16* path, unsigned long code) {
    const report_row& row = begin_report(report_program_failed);
    report_text out = {};
    append_quoted(&out, row, path);
    append_system_error(&out, code);
    deliver(row, &out);
}
