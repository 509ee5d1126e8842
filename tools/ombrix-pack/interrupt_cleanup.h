// What an interrupted packer leaves behind: nothing. On SIGINT, SIGTERM or
// SIGHUP it stops the tool it runs, removes its temporary files and work
// folder, and ends by the same signal, so its caller sees the conventional
// status (128 + the signal number in a shell).
#pragma once
#include <signal.h>
#include <sys/types.h>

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

// A work folder to remove on a signal; at most one at a time. False,
// reported, when the path is too long to keep.
bool interrupt_track_folder(const std::string& path);
void interrupt_untrack_folder();

// A started tool, leader of its own process group: on a signal the whole
// group gets SIGTERM, then SIGKILL if the tool has not ended within two
// seconds, and the tool is reaped before anything is removed.
void interrupt_track_tool(pid_t group);
void interrupt_untrack_tool();
