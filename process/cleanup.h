// The end of a default-mode run, from the main thread, from the console
// control handler's or from the end-of-session window's
// (process/session_end_window.h): the child (process/child_handle.h) made
// sure to be gone and the run folder removed.
#pragma once
#include "base/text16.h"
#include "process/launcher_kind.h"

// Parent, before it unpacks: registers console_control_handler for the run
// whose folder is directory, which the handler's clean-up then deletes, as
// a launcher of this kind meets console events. A handler that can't be
// registered ends the process with "Error, failed to register signal
// handler.".
void watch_console_events(const unit16* directory, launcher_kind kind);

// Makes sure the child is gone (waiting up to 5 s for it, then terminating
// it with 0xC000013A and waiting up to 5 s more for the termination to
// complete) and removes the run folder at directory
// (remove_run_folder). Never fails the process.
void cleanup_extraction(const unit16* directory);

// Registered in the parent. The GUI launcher cleans up on interrupt, break,
// close, log-off and shutdown, giving the child up to 5 s. The console
// launcher leaves interrupt and break to its child once it has started one
// (they reach every process on the console; the parent goes on waiting and
// returns true), and cleans up on the others, and on an interrupt while it
// still unpacks, giving the child up to 2 s. After a clean-up it returns
// false: the platform's default handling ends the process with 0xC000013A
// (the main thread does so itself shortly after, should that handling not
// come). Other events: false, nothing done.
int __stdcall console_control_handler(unsigned long event);

// The end of the session, from the end-of-session window: gives the child
// up to 2 s, terminates it with 0xC000013A if need be, removes the run
// folder of watch_console_events and ends the process with 0xC000013A.
[[noreturn]] void end_run_at_session_end();
