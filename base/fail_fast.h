// The launcher's abort for broken internal limits: ends the process at once,
// with no report, no exit handlers and no flush.
#pragma once

// On Windows this requests fail-fast termination with code 7 (fatal
// application exit), so no dialog ever waits for a click; the process ends
// with status 0xC0000409. Natively (tests, fuzzing) it is abort().
[[noreturn]] void fail_fast();
