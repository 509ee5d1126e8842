// Starting the application, the same in both modes: what it gets (its
// arguments and hand-off variables) and the load of its module. The process
// the user started hands off: the default mode's parent before it starts
// the child, which inherits both, and a cached start in its own process.
#pragma once
#include "base/text16.h"

// Sets the hand-off variables the application finds in its environment,
// OMBRIX_ONEFILE_DIRECTORY (the executable's folder) and
// OMBRIX_ORIGINAL_ARGV0 (the first argument as it was given), and returns
// the arguments it gets: this process's arguments as the shell splits its
// command line, the first replaced by this module's file name, then a null
// element, as in the C runtime's vector. The array is kept for good; a
// command line that can't be split aborts.
unit16** hand_off_to_application(int* count);

// The last step of a child, or of a cached start: adds directory to the DLL
// search directories, loads the application module module_name in
// directory and returns what its run_code returns for the count arguments
// and the module's full path. A module that won't load or lacks run_code
// ends the process with its report.
int run_application_module(const unit16* directory, const unit16* module_name, int count, unit16** arguments);
