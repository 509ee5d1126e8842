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

// Capacity of every path buffer of the launcher, terminator included.
enum { path_capacity = 4096 };
// Capacity of one name as the system lists it (a path component has at most
// 255 units), terminator included.
enum { component_capacity = 256 };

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

// c in upper case when it is an ASCII letter, otherwise c: the folding of
// names that Windows and the launcher compare without regard to ASCII case
// (placeholder names, device names, the kept folder's stamp).
unit16 upper_ascii(unit16 c);

// Writes value in decimal, with leading zeros up to min_digits digits, into
// out (capacity units, terminator included). Aborts, leaving out as it was,
// when the text does not fit.
void format_decimal(unit16* out, size_t capacity, long long value, int min_digits);
