// One updating line on stderr while packing, only when a person watches:
// how much of the input the compressor has worked through and, once it can
// be told, the rate and the time left. When stderr is not a terminal
// nothing is ever printed.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

// Starts counting towards total bytes of input.
void progress_start(uint64_t total);

// done bytes of the input are compressed (counted from the start; more
// than total is shown as total).
void progress_compressed(uint64_t done);

// Ends the line for good.
void progress_end();

// Moves to a fresh line so a message does not mix with the progress line;
// the next update starts a new one.
void progress_break_line();

// The bytes that put line in place of a shown one of shown_length
// characters: a carriage return, the line, then the erase-to-end sequence
// where the terminal takes escapes, or else blanks over what the longer
// shown line would leave.
std::string progress_redraw(const std::string& line, size_t shown_length, bool escapes);
