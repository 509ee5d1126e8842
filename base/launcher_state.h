// State that the launcher's steps share across the whole run: one instance
// per process, zero at start, kept until the process ends. The console
// control handler reads it from its own thread.
#pragma once
#include "base/text16.h"

// Capacity of every path buffer of the launcher, terminator included.
enum { path_capacity = 4096 };

// Absolute path of the extraction directory. Zero beyond its text, so
// nothing of a longer earlier expansion lingers behind it.
extern unit16 extraction_directory[path_capacity];
// Set once the payload reader is ready; from then on the parent's clean-up
// may delete the extraction directory.
extern volatile bool extraction_started;
// The running child (a process handle), or null. Written and closed by the
// main thread only; the console handler's clean-up may wait on it or
// terminate it while holding the extraction lock.
extern void* volatile child_process_handle;
