// Linux file names are bytes, meant as UTF-8; archive names are UTF-16.
#pragma once
#include <string>

// Strict decoding: false (out then meaningless) on any byte sequence that is not
// well-formed UTF-8 (overlong forms, surrogates, values above U+10FFFF,
// stray or missing continuation bytes).
bool utf8_to_utf16(const std::string& text, std::u16string* out);

// For messages only: unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(const std::u16string& text);

// The path as it can be shown in a message: control characters and bytes
// that are not UTF-8 become \xHH, so a bad name never garbles the terminal.
std::string printable_path(const std::string& path);
