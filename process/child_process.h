// The default mode's child: starting it, waiting for it, and cleaning up
// after it, from the main thread or from the console control handler's.
#pragma once
#include "base/text16.h"

// The running child (a process handle), or null. Written and closed by the
// main thread only, under the extraction lock (base/extraction_guard.h);
// the console handler's clean-up, holding that lock, may wait on it or
// terminate it.
extern void* child_process_handle;

// Parent, before it unpacks: registers console_control_handler for the run
// whose folder is directory, which the handler's clean-up then deletes. A
// handler that can't be registered ends the process with "Error, failed to
// register signal handler.".
void watch_console_events(const unit16* directory);

// The parent's last step: hands off to the application
// (hand_off_to_application), starts this executable again with the
// parent's arguments, standard handles, environment and current directory,
// sweeps abandoned folders beside directory while it waits for it without
// limit, cleans up and returns the child's exit code, all 32 bits (1 when
// it can't be read). A failed start ends the process with "Error, couldn't
// launch child" and leaves the directory on disk.
int launch_child(const unit16* directory);

// Makes sure the child is gone (waiting up to 5 s for it after a console
// event, then terminating it with 0xC000013A and waiting up to 5 s more for
// the termination to complete) and removes the run folder at directory
// (remove_run_folder). Never fails the process.
void cleanup_extraction(const unit16* directory);

// Registered in the parent: cleans up on interrupt, break, close, log-off
// and shutdown, then lets the platform's default handling end the process
// with 0xC000013A (the main thread does so itself shortly after, should that
// handling not come).
int __stdcall console_control_handler(unsigned long event);
