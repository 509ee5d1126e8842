// The system text of a fatal report with the platform's error code.
#pragma once
#include <stddef.h>

// Removes the line breaks (CR, LF) at the end of the n characters of text by
// overwriting them with zeros, walking back from the last character and
// stopping at the first other one. A text of nothing but line breaks becomes
// empty; inner line breaks stay.
void trim_trailing_line_breaks(char* text, size_t n);

// The code as the report prints it: a signed 32-bit number, so 0x80070005
// reads -2147024891.
long error_code_as_signed(unsigned long code);
