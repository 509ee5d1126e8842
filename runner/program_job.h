// The program and every process it starts, run in a job of their own that
// ends with the runner's process: so the parent's clean-up, which ends the
// runner's process, a closed console or a killed launcher never leave the
// program running from a folder that is being deleted. The runner returns
// only once the job is empty, so a program that starts its real window in
// a second process and returns at once keeps working.
#pragma once
#include "base/text16.h"

// Starts the program at path with command_line (which CreateProcessW may
// change), this process's standard handles, environment and current
// folder, suspended until it is in the job; processes it starts join the
// job unless they ask to leave it (CREATE_BREAKAWAY_FROM_JOB). Where the
// job can't be had (Windows 7 allows a process in one job only, should this
// one already be in another) the program runs outside one and only it is
// waited for. Returns 0, or the system's error when the program can't be
// started (nothing runs then).
unsigned long start_program(const unit16* path, unit16* command_line);

// The program's process id, once it is started.
unsigned long program_process_id();

// Waits until the program and every process of its job have ended and
// returns the program's exit code, all 32 bits (1 when it can't be read).
// Should watched (a process handle; may be null) end first, ends every
// process of the job with 0xC000013A and returns that.
unsigned long wait_for_program(void* watched);

// True once the program and every process of its job have ended, waiting
// for that at most milliseconds.
bool program_ended_within(unsigned long milliseconds);

// The ids of the job's processes, at most capacity; the program's alone
// where it runs outside a job. Returns how many were written.
unsigned long program_process_ids(unsigned long* ids, unsigned long capacity);
