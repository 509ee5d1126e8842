// The default mode's child, as the parent's threads share it: started by
// the main thread (process/launch_child.h), waited on or ended by the
// clean-ups that end a run early (process/cleanup.h), and watched by the
// splash picture (process/splash_window.h).
#pragma once

// The running child (a process handle), or null. Written and closed by the
// main thread only, under the extraction lock (base/extraction_guard.h);
// the clean-ups that end a run early, holding that lock, may wait on it or
// terminate it.
extern void* child_process_handle;
// Set under the same lock once the child has been told to run the
// application (the folder filled), and kept. A child started while the
// folder is filled only waits until then (process/unpacked_signal.h).
extern bool child_started;
