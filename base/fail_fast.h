// The launcher's abort for broken internal limits: ends the process at once,
// with no report, no exit handlers and no flush.
#pragma once

// On Windows this requests fail-fast termination with code 7 (fatal
// application exit), so no dialog ever waits for a click; the process ends
// with status 0xC0000409. Where the processor lacks fail-fast support
// (Windows 7 and older), that request would be an access violation, so the
// process ends through fail_fast_as(false) instead. Natively (tests,
// fuzzing) it is abort().
[[noreturn]] void fail_fast();

#if defined(_WIN32)
// fail_fast with the processor feature PF_FASTFAIL_AVAILABLE given rather
// than queried, so that a test can take either way on any system. With it:
// the fail-fast request. Without it: raises the non-continuable status
// 0x40000015 (fatal application exit), which no handler can resume, and
// should the raise come back all the same, terminates with exit code 3.
[[noreturn]] void fail_fast_as(bool fast_fail_available);
#endif
