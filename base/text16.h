// UTF-16 text in fixed-capacity buffers. Every path, environment value and
// template of the launcher is zero-terminated UTF-16; capacities count code
// units and include the terminator. The same code builds for Windows, where
// the unit is wchar_t, and natively on Linux (unit tests, sanitizers,
// fuzzing), where it is char16_t.
#pragma once
#include <stddef.h>

#if defined(_WIN32)
typedef wchar_t unit16;
#define U16(text) L##text
#else
typedef char16_t unit16;
#define U16(text) u##text
#endif

// Number of units before the terminator.
size_t text16_length(const unit16* text);

// The last unit equal to c in text, or null when there is none.
unit16* find_last_unit(unit16* text, unit16 c);

// True when both texts are equal unit for unit, terminator included.
bool text16_equal(const unit16* a, const unit16* b);

// Copies source into destination (capacity units, terminator included).
// Aborts the process without a report when source and its terminator do not
// fit; destination is then left as it was.
void copy_bounded(unit16* destination, const unit16* source, size_t capacity);

// Appends source after the text already in destination, same rule.
void append_bounded(unit16* destination, const unit16* source, size_t capacity);
