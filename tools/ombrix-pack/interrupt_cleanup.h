// What an interrupted packer leaves behind: nothing. On SIGINT, SIGTERM or
// SIGHUP it removes its temporary files and ends by the same signal, so its
// caller sees the conventional status (128 + the signal number in a shell).
#pragma once
#include <signal.h>

#include <string>

// Installs the handler for each of the three signals that is not ignored
// (a signal ignored at start, as under nohup, stays ignored). Call once,
// first thing in main, from the main thread.
void interrupt_cleanup_install();

// Blocks the three signals for the calling thread, so that a step creating
// or committing something and its tracking below happen as one; *saved
// receives the mask to restore.
void interrupt_block(sigset_t* saved);
void interrupt_restore(const sigset_t* saved);

// A temporary file to unlink on a signal. Needs the signals blocked (above)
// from its creation until it is tracked. Returns a slot for untracking, or
// -1, reported, when the path is too long to keep or every slot is taken.
int interrupt_track_file(const std::string& path);
void interrupt_untrack_file(int slot);
