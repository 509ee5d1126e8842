/*
 * Escapes file text so each report item stays on one line, and formats numbers as zero-padded hex.
 */
#include "tools/pe-inspect/text_out.h"

#include <stdio.h>

std::string escape_text(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out.push_back((char)c);
        }
    }
    return out;
}

std::string hex_text(uint64_t value, int digits) {
    char buffer[32];
    // The * takes digits as the minimum width: hex_text(0x1f, 4) gives "0x001f", and
    // hex_text(0x12345, 4) gives "0x12345".
    snprintf(buffer, sizeof buffer, "0x%0*llx", digits, (unsigned long long)value);
    return buffer;
}
