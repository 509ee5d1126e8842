// One updating line on stderr while packing, only when a person watches:
// how much is read of how much, and, once it can be told, the rate and the
// time left. When stderr is not a terminal nothing is ever printed.
#pragma once
#include <stdint.h>

// Starts counting towards total bytes to read.
void progress_start(uint64_t total);

void progress_advance(uint64_t bytes_read);

// Shows that all input is read while the compressor drains.
void progress_finishing();

// Ends the line for good.
void progress_end();

// Moves to a fresh line so a message does not mix with the progress line;
// the next update starts a new one.
void progress_break_line();
