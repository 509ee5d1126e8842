// What an interrupted packer leaves behind: nothing. On POSIX, on SIGINT,
// SIGTERM or SIGHUP it removes its temporary files and ends by the same
// signal, so its caller sees the conventional status (128 + the signal
// number in a shell) (interrupt_cleanup_posix.cpp); on Windows, on Ctrl+C,
// Ctrl+Break or the console's closing, it removes them and ends with
// STATUS_CONTROL_C_EXIT, as a program stopped by Ctrl+C does
// (interrupt_cleanup_windows.cpp).
#pragma once
#include <string>

// Installs the handler (on POSIX, for each signal that is not ignored: one
// ignored at start, as under nohup, stays ignored). Call once, first thing
// in main, from the main thread.
void interrupt_cleanup_install();

// Holds off an interruption, from the main thread only, so that a step
// creating or committing something and its tracking below happen as one;
// an interruption meanwhile is handled at the release.
void interrupt_hold();
void interrupt_release();

// A temporary file to remove on an interruption. Needs it held (above) from
// the file's creation until it is tracked. Returns a slot for untracking,
// or -1, reported, when the path is too long to keep or every slot is
// taken.
int interrupt_track_file(const std::string& path);
void interrupt_untrack_file(int slot);

// What an interruption does, started from the calling thread as the system
// starts it: for tests where the system delivers none (Wine sends no
// console event to a program started without a console). Ends the process.
[[noreturn]] void interrupt_now();
