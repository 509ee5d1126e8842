// Helpers for tests that build UTF-16 texts on both Windows and Linux.
#pragma once
#include <string>

#include "base/text16.h"

typedef std::basic_string<unit16> text16;

// ASCII or UTF-8 is not needed: test texts are built from ASCII plus
// explicit code units.
inline text16 t16(const char* ascii) {
    text16 out;
    for (; *ascii != 0; ++ascii) out.push_back(static_cast<unit16>(static_cast<unsigned char>(*ascii)));
    return out;
}

inline std::string narrow(const text16& text) {
    std::string out;
    for (unit16 c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}
