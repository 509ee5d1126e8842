// Work a start does beside the application, never before it: the sweep of
// abandoned runs, the removal of kept folders nobody uses. It runs on a
// thread of its own at background priority, after a pause that leaves the
// application's start alone, and stops when asked.
#pragma once
#include <stddef.h>

struct background_work;

// Starts work(context, stop) on a thread at background priority (the lowest
// CPU priority where background mode is refused, as under Wine) once
// delay_ms have passed, or at once when asked to stop sooner. context is
// copied (size bytes), so the caller need not keep it; stop is an event
// that is set when the work is asked to stop, which the work looks at
// between its steps. Null when no thread could be made: the work is then
// skipped this time.
background_work* start_background_work(void (*work)(void* context, void* stop), const void* context, size_t size,
                                       unsigned long delay_ms);

// Asks the work to stop and waits for it at most wait_ms. Work still running
// then ends with the process, wherever it is, so each step must leave
// things as a later start can take them up. Does nothing for null.
void stop_background_work(background_work* work, unsigned long wait_ms);

// True once the work has been asked to stop.
bool background_work_stopping(void* stop);
