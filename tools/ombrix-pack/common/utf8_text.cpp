/*
 * Converts between Linux path bytes and UTF-16 text. A strict decoder, which refuses malformed
 * UTF-8, serves both utf8_to_utf16 and printable_path. An encoder turns UTF-16 back into UTF-8 for
 * messages.
 */
#include "ombrix-pack/common/utf8_text.h"

#include <stdint.h>
#include <stdio.h>

// Decodes one code point at text[*i], advancing *i; false when the sequence
// there is malformed.
static bool decode_one(const std::string& text, size_t* i, uint32_t* code_point) {
    const unsigned char lead = static_cast<unsigned char>(text[*i]);
    size_t extra;
    uint32_t value, smallest;
    if (lead < 0x80) {
        *code_point = lead;
        *i += 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, value = lead & 0x07, smallest = 0x10000;
    } else {
        return false;
    }
    // size - *i counts the lead too, so it must exceed extra: a three-byte lead with only two
    // bytes left (2 <= 2) fails.
    if (text.size() - *i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[*i + k]);
        if ((c & 0xC0) != 0x80) return false;
        value = (value << 6) | (c & 0x3F);
    }
    // An overlong form decodes below its length's smallest value and is refused here. For example,
    // E0 80 80 gives 0, which is below 0x800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *code_point = value;
    *i += extra + 1;
    return true;
}

bool utf8_to_utf16(const std::string& text, std::u16string* out) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c;
        if (!decode_one(text, &i, &c)) return false;
        // Supplementary code points become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

static void append_utf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf16_to_utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Only a high surrogate followed by a low one is recombined. Any other surrogate unit
        // becomes U+FFFD, so every encoded value is a valid code point.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(&out, c);
    }
    return out;
}

std::string printable_path(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t start = i;
        uint32_t c;
        // A well-formed character that is neither below 0x20 nor DEL is copied with all of its
        // bytes. Otherwise only its first byte is escaped and scanning resumes one byte later, so
        // a bad sequence is escaped byte by byte.
        if (decode_one(path, &i, &c) && c >= 0x20 && c != 0x7F) {
            out.append(path, start, i - start);
            continue;
        }
        char escaped[5];
        snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(path[start]));
        out += escaped;
        i = start + 1;
    }
    return out;
}
