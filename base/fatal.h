// Fatal reports, written as the launcher's table of reports says
// (base/reports.h). None of these returns: the launcher recovers from no
// failure, and no report runs any clean-up, so a partly written extraction
// directory stays on disk. A report whose standard stream is not there (a
// GUI program started from a shortcut has none) also shows in a message
// box titled with the product's name, with the same text, when the
// process's desktop can be seen; the process ends once the box is closed.
// Where it can't be seen (a service, a task that runs whether or not its
// user is logged on), or no window can be made, nothing waits.
#pragma once
#include "base/reports.h"
#include "base/text16.h"

#ifdef OMBRIX_SPLASH
// The splash launcher's build of this file only (resources/launcher.link):
// a step every report below runs before it writes anything, from whichever
// thread reports; the picture closes by it (process/splash_window.h), so
// that nothing covers or outlives a failure. Null (the default): none. The
// step must not report.
void run_before_reports(void (*step)());
#endif

// Writes the report's line and a newline to its stream and ends the
// process; for a report of detail_none.
[[noreturn]] void fail_with_message(report which);

// Writes "<text> ([Error <code>] <system text>)" and a newline to the
// report's stream and ends the process; for a report of
// detail_system_error. code is GetLastError() read right after the call that
// failed, printed as a signed 32-bit number; the system text is English,
// without its trailing line breaks, and "Unknown error" where the system
// has none.
[[noreturn]] void fail_with_system_error(report which, unsigned long code);

// report_load_failed's line for code (ERROR_MOD_NOT_FOUND), then on the
// next line report_missing_dll's with dll_name, the DLL the module needs
// that neither its folder nor Windows has; both on report_load_failed's
// stream.
[[noreturn]] void fail_with_missing_dll(unsigned long code, const unit16* dll_name);

// report_open_failed with the target path of the file being written:
// "Error, failed to open '<path>' for writing.".
[[noreturn]] void fail_open_for_writing(const unit16* path);

// report_program_failed with the program's path and the error code of the
// failed start: "Error, couldn't start program '<path>'. ([Error <code>]
// <system text>)".
[[noreturn]] void fail_program_start(const unit16* path, unsigned long code);

// report_expansion_failed with the template:
// "Error, couldn't runtime expand spec '<template>'.".
[[noreturn]] void fail_template_expansion(const unit16* template_text);
