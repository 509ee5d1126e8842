#include "base/handoff_env.h"

#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "base/buffer_fill.h"
#include "base/fail_fast.h"

// A variable name has at most 39 characters.
enum { variable_name_capacity = 40 };
// The longest value the system allows, and its terminator.
enum { value_capacity = 32768 };

// Widens an ASCII name one character at a time into out (capacity units);
// a character that doesn't give exactly one unit, or an overflow, aborts.
static void widen_ascii(unit16* out, const char* text, size_t capacity) {
    out[0] = 0;
    size_t n = 0;
    for (; text[n] != 0; ++n) {
        wchar_t unit = 0;
        if (mbtowc(&unit, text + n, 1) != 1) fail_fast();
        if (n + 1 >= capacity) fail_fast();
        out[n] = unit;
    }
    out[n] = 0;
}

unit16* get_environment_value(const char* name) {
    unit16 wide_name[variable_name_capacity];
    widen_ascii(wide_name, name, variable_name_capacity);
    unit16 value[value_capacity];
    DWORD n = GetEnvironmentVariableW(wide_name, value, value_capacity);
    if (buffer_fill_of(n, value_capacity) != buffer_filled) return nullptr;
    return _wcsdup(value);
}

void set_environment_value(const char* name, const unit16* value) {
    unit16 wide_name[variable_name_capacity];
    widen_ascii(wide_name, name, variable_name_capacity);
    SetEnvironmentVariableW(wide_name, value);
}

void unset_environment_value(const char* name) {
    set_environment_value(name, nullptr);
}
