// What the packer asks of the system besides files (host_system_posix.cpp,
// host_system_windows.cpp).
#pragma once
#include <string>

// The program's own file, as a full path; empty when it can't be known.
std::string own_program_path();

// Processors online, at least 1.
int processor_count();

// Whether standard error is a terminal (a console on Windows), where a
// person watches progress.
bool stderr_is_terminal();

// Makes the terminal show UTF-8 text and the progress line's control
// sequences; nothing where there is nothing to prepare.
void prepare_terminal();

// Seconds on a clock that only moves forward.
double monotonic_seconds();
