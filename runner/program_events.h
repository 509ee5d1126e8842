// The events that reach the runner's process while the program runs: the
// program gets them too, and decides.
#pragma once

// Once the program has started: Ctrl+C and Ctrl+Break leave the runner's
// process running (the program on the same console got them and decides;
// the runner goes on waiting for it and returns its exit code). The
// console's closing, log-off and shutdown give the program up to
// close_grace_ms to end before the runner's process ends, and with it
// whatever of the job is left. At the end of the session the system ends
// the runner's process after the program's (a lower shutdown level than
// an application's default), so the program ends as if it ran alone.
void watch_program_events();

// The handler watch_program_events registers, as the system calls it for a
// console event: true when the runner's process goes on.
int __stdcall program_console_event(unsigned long event);

// How long the program may take, once the console closes or the session
// ends, before the runner's process ends with it: longer than the system
// grants (about 5 s), so the system's own limit, or the default mode's
// parent (2 s), decides.
enum { close_grace_ms = 10000 };
