// Starting the child, waiting for it, and cleaning up after it.
#pragma once
#include "base/text16.h"

// The parent's last step: sets the application's hand-off variables
// (set_application_handoff_variables), starts this executable again with
// the parent's arguments, standard handles, environment and current
// directory, sweeps abandoned folders while it waits for it without limit,
// deletes the extraction directory and returns the child's exit code, all
// 32 bits (1 when it can't be read). A failed start
// ends the process with "Error, couldn't launch child" and leaves the
// directory on disk.
int launch_child();

// The arguments the application gets, in a child or in a cached start's
// own process: this process's arguments as the shell splits its command
// line, the first replaced by this module's file name. The array is kept
// for good; a command line that can't be split aborts.
unit16** application_arguments(int* count);

// The child's command line: application_arguments, each quoted for the
// child's splitting. Returns the module-level buffer.
unit16* build_child_command_line();

// What the application finds in its environment, in a child or in a cached
// start's own process: OMBRIX_ONEFILE_DIRECTORY, the executable's folder,
// and OMBRIX_ORIGINAL_ARGV0, the first argument as it was given.
void set_application_handoff_variables();

// Makes sure the child is gone (waiting up to 5 s for it after a console
// event, then terminating it with 0xC000013A) and deletes the extraction
// directory once extraction has started, retrying up to 20 times, 100 ms
// apart, while it still exists, then its run mark; a directory whose mark
// another process of the run still holds is left whole. Never fails the
// process.
void cleanup_extraction();

// Registered in the parent: cleans up on interrupt, break, close, log-off
// and shutdown, then lets the platform's default handling end the process
// with 0xC000013A (the main thread does so itself shortly after, should that
// handling not come).
int __stdcall console_control_handler(unsigned long event);

// The last step of a child, or of a cached start: adds directory (the
// extraction directory) to the DLL search directories, loads the
// application module at module_path and returns what its run_code returns
// for the count arguments. A module that won't load or lacks run_code ends
// the process with its report.
int run_application_module(const unit16* directory, const unit16* module_path, int count, unit16** arguments);
