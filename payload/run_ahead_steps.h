// The logic of the thread running ahead of the decoder (payload/run_ahead.h),
// free of Windows calls, so that it builds natively and runs in the unit
// tests under ThreadSanitizer as it ships: what the thread and the decoding
// thread share, and one step of the thread. payload/run_ahead.cpp runs the
// steps on a thread of Windows' and gives the step that makes a range
// present at once; run_ahead_memory and run_ahead_progress (run_ahead.h)
// are defined here.
#pragma once
#include <stddef.h>

// Before the thread starts: the size compressed bytes at input, no window
// yet, no progress, not asked to stop. make_present (may be null) makes the
// n bytes at from present in one call where the system lets it; once it
// returns false it is not asked again.
void run_ahead_begin(const void* input, size_t size, bool (*make_present)(unsigned char* from, size_t n));

// The thread's one step: faults in the next piece of the window and of the
// input within the lead of the decoder's progress. False when there was
// nothing to do yet (the thread then pauses a moment).
bool run_ahead_step();

// The thread's loop goes on until asked to stop; asking is for the thread's
// owner (run_ahead_stop), which then waits for it.
bool run_ahead_stop_asked();
void run_ahead_ask_stop();
