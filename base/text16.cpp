/*
 * Routines on zero-terminated 16-bit text: length, last match, equality, bounded copy and append,
 * ASCII upper-casing and decimal formatting. An overflow ends the process through fail_fast rather
 * than truncating.
 */
#include "base/text16.h"

#include <stdio.h>

#include "base/fail_fast.h"

size_t text16_length(const unit16* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Null when c is absent.
unit16* find_last_unit(unit16* text, unit16 c) {
    unit16* last = nullptr;
    for (; *text != 0; ++text) {
        if (*text == c) last = text;
    }
    return last;
}

bool text16_equal(const unit16* a, const unit16* b) {
    for (size_t i = 0;; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
}

static void copy_at(unit16* destination, size_t used, const unit16* source, size_t capacity) {
    size_t n = text16_length(source);
    // Needs room for n units plus the terminator after used: with used 10 and capacity 16, at most
    // 5 units fit.
    if (used >= capacity || n >= capacity - used) fail_fast();
    for (size_t i = 0; i < n; ++i) destination[used + i] = source[i];
    destination[used + n] = 0;
}

void copy_bounded(unit16* destination, const unit16* source, size_t capacity) {
    copy_at(destination, 0, source, capacity);
}

void append_bounded(unit16* destination, const unit16* source, size_t capacity) {
    copy_at(destination, text16_length(destination), source, capacity);
}

unit16 upper_ascii(unit16 c) {
    return (c >= 'a' && c <= 'z') ? unit16(c - 32) : c;
}

// Enough for any 64-bit number, its sign and up to 20 leading zeros.
enum { decimal_capacity = 48 };

void format_decimal(unit16* out, size_t capacity, long long value, int min_digits) {
    char digits[decimal_capacity];
    if (min_digits < 0 || min_digits > 20) fail_fast();
    // %0*lld pads with zeros to min_digits: value 7 with min_digits 3 gives 007, and value -7
    // gives -07.
    int n = snprintf(digits, sizeof digits, "%0*lld", min_digits, value);
    unit16 wide[decimal_capacity];
    // Copies the terminator too (i <= n); the digits are ASCII, so each byte widens to one unit.
    for (int i = 0; i <= n; ++i) wide[i] = static_cast<unit16>(digits[i]);
    copy_bounded(out, wide, capacity);
}
