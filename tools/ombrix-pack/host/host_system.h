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

// Makes the terminal show UTF-8 text; nothing where there is nothing to
// prepare.
void prepare_terminal();

// Whether the terminal on stderr acts on the progress line's control
// sequence (erase to the end of the line): a POSIX terminal does; a Windows
// console is never asked to, since some show the sequence as text (the
// legacy console, Wine's), and the line is redrawn with blanks instead.
bool terminal_takes_escapes();

// Whether the program runs in a console window of its own that no other
// program shares: Windows opened it for this start (from Explorer, a
// shortcut), and it closes as the program ends. False on POSIX, and for a
// console without a window, where nobody could answer.
bool console_is_its_own();

// Waits until a key is pressed in the console; returns at once when there
// is no console input to wait on.
void wait_for_key_press();

// Seconds on a clock that only moves forward.
double monotonic_seconds();
