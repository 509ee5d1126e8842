// State that the launcher's steps share: one instance per process, zero at
// start, kept until the process ends.
#pragma once
#include "launcher/text16.h"
#include "payload/entry_name.h"

// Capacity of every path buffer of the launcher, terminator included.
enum { path_capacity = 4096 };

// Absolute path of the extraction directory. Zero beyond its text, so
// nothing of a longer earlier expansion lingers behind it.
extern unit16 extraction_directory[path_capacity];
// The first entry's target path; empty until the first name has been read.
extern unit16 application_module_path[path_capacity];
// Extraction directory, a backslash and the current entry's name.
extern unit16 target_path[path_capacity];
extern unit16 entry_name[entry_name_capacity];
// Set once the payload reader is ready; from then on the parent's clean-up
// may delete the extraction directory.
extern volatile bool extraction_started;
// The running child (a process handle), or null. Written and closed by the
// main thread only; the console handler's clean-up may wait on it or
// terminate it while holding the extraction lock.
extern void* volatile child_process_handle;
