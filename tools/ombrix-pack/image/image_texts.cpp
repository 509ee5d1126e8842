/*
 * Checks and formats the texts an image carries. parse_image_version reads a strict four-part
 * version, and version_dotted prints one back. check_image_text screens a text before it is
 * converted to UTF-16.
 */
#include "ombrix-pack/image/image_texts.h"

#include <stdio.h>

#include "ombrix-pack/common/utf8_text.h"

// Far below the 64 KiB a version record can hold with all its strings, and
// long enough for any real name.
enum { max_text_units = 1000 };

const char image_version_form[] = "four numbers of 0..65535 joined by dots, like 1.2.3.4";

bool parse_image_version(const std::string& text, image_version* version) {
    size_t at = 0;
    // Every part needs at least one digit, and each part after the first needs a dot before it, so
    // "1.2.3" fails at the missing fourth dot.
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        const size_t start = at;
        unsigned long value = 0;
        // At most six digits are read per part, which bounds value before the range test.
        // "0065535" stops after "006553" and then finds a digit where a dot is needed.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
            value = value * 10 + static_cast<unsigned long>(text[at] - '0');
            ++at;
        }
        if (at == start || value > 65535) return false;
        version->parts[part] = static_cast<uint16_t>(value);
    }
    return at == text.size();
}

std::string version_dotted(const image_version& version) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", version.parts[0], version.parts[1], version.parts[2],
             version.parts[3]);
    return buffer;
}

bool check_image_text(const std::string& text, std::string* why) {
    std::u16string units;
    if (text.empty()) {
        *why = "it is empty";
        return false;
    }
    // The conversion doubles as the UTF-8 check. The length limit counts its UTF-16 units, so a
    // character outside the Basic Multilingual Plane counts twice.
    if (!utf8_to_utf16(text, &units)) {
        *why = "it is not valid UTF-8";
        return false;
    }
    for (char16_t unit : units) {
        // Only units below 0x20 are refused.
        if (unit < 0x20) {
            *why = "it holds a control character";
            return false;
        }
    }
    if (units.size() > max_text_units) {
        *why = "it is longer than " + std::to_string(max_text_units) + " UTF-16 units";
        return false;
    }
    return true;
}
