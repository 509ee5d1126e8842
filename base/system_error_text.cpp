/*
 * Helpers for a fatal report's system text: trimming trailing CR and LF, and printing a code as
 * signed 32-bit.
 */
#include "base/system_error_text.h"

#include <stdint.h>

void trim_trailing_line_breaks(char* text, size_t n) {
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) {
        text[n - 1] = 0;
        --n;
    }
}

long error_code_as_signed(unsigned long code) {
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(code)));
}
