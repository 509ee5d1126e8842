// Windows calls that fill a caller's buffer and return a length
// (GetModuleFileNameW, GetTempPathW, GetFullPathNameW, GetShortPathNameW,
// GetFinalPathNameByHandleW, GetEnvironmentVariableW, the module-name
// queries) say "it didn't fit" in two ways: the size they would need, or the
// whole capacity with the text cut off. One rule reads both.
#pragma once
#include <stdint.h>

enum buffer_fill {
    buffer_filled,    // the whole text and its terminator are in the buffer
    buffer_cut_off,   // the text needs more room: what is there must not be used
    buffer_failed,    // the call failed (a result of 0)
};

// returned is the call's result, capacity the buffer's size in units,
// terminator included. A result of capacity or more means cut off.
buffer_fill buffer_fill_of(uint32_t returned, uint32_t capacity);
