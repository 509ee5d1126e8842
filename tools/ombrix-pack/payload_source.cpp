/*
 * Builds the payload object's assembler source by putting the payload path, escaped for a GNU as
 * double-quoted string, in place of the template's one @PAYLOAD_PATH@ field.
 */
#include "ombrix-pack/payload_source.h"

#include <stdio.h>

namespace {

const char payload_field[] = "@PAYLOAD_PATH@";

// Inside a GNU as string: backslash, quote and every byte outside printable
// ASCII written as octal escapes.
std::string assembler_string_text(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            // Always three octal digits, so a digit that follows cannot join the escape: a tab
            // becomes \011 and a quote \042.
            snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out;
}

}  // namespace

bool fill_payload_template(const std::string& payload_template, const std::string& payload_path, std::string* source,
                           std::string* why) {
    const size_t at = payload_template.find(payload_field);
    // Searching again from at + 1 rejects a template that holds the field twice, as well as one
    // without it.
    if (at == std::string::npos || payload_template.find(payload_field, at + 1) != std::string::npos) {
        *why = std::string("it must hold ") + payload_field + " exactly once";
        return false;
    }
    *source = payload_template.substr(0, at) + assembler_string_text(payload_path) +
              payload_template.substr(at + sizeof payload_field - 1);
    return true;
}
