// Turning file text into report text that stays one line per item.
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pe/byte_view.h"

// Backslash and bytes below 0x20 or equal to 0x7F written as \\ and \xNN.
std::string escape_text(const std::string& text);

// value as 0x followed by exactly digits lower-case hex digits (more when
// the value needs them).
std::string hex_text(uint64_t value, int digits);
