// When a process was created. With its id, that names one process for good:
// an id alone is handed on to another process once its owner has ended.
#pragma once
#include <stdint.h>

// The creation time of process (a process handle with query access) as a
// FILETIME count (100 ns since 1601) into *created; false when the system
// can't say.
bool process_creation_time(void* process, uint64_t* created);
