/*
 * Checks archive entry names one component at a time: each backslash-separated piece must be
 * nonempty, must not be "." or "..", must be free of control and reserved characters, must not end
 * in a dot or blank, and must not name a device.
 */
#include "payload/entry_name.h"

static bool is_forbidden_unit(unit16 c) {
    // Backslash is left out of this set because the caller treats it as the separator.
    if (c < 0x20) return true;
    switch (c) {
        case '<': case '>': case ':': case '"': case '/': case '|': case '?': case '*':
            return true;
        default:
            return false;
    }
}

static bool is_device_digit(unit16 c) {
    // Windows reserves COM0-COM9 and LPT0-LPT9, and the superscript one,
    // two and three as well.
    return (c >= '0' && c <= '9') || c == 0x00B9 || c == 0x00B2 || c == 0x00B3;
}

bool entry_component_is_device_name(const unit16* component, size_t length) {
    // Windows compares the part before the first dot, with the blanks and
    // dots ending it dropped, and that part stays a device whatever follows
    // ("nul.txt", "CON .txt").
    size_t stem = 0;
    while (stem < length && component[stem] != '.') ++stem;
    while (stem > 0 && (component[stem - 1] == ' ' || component[stem - 1] == '.')) --stem;
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL"};
    // Only stems of 3 or 4 units reach the reads of the first three units, so those reads never go
    // past the stem.
    if (stem == 3) {
        for (const char* device : plain) {
            if (upper_ascii(component[0]) == device[0] && upper_ascii(component[1]) == device[1] &&
                upper_ascii(component[2]) == device[2])
                return true;
        }
        return false;
    }
    if (stem == 4 && is_device_digit(component[3])) {
        unit16 a = upper_ascii(component[0]), b = upper_ascii(component[1]), c = upper_ascii(component[2]);
        return (a == 'C' && b == 'O' && c == 'M') || (a == 'L' && b == 'P' && c == 'T');
    }
    return false;
}

static bool component_is_valid(const unit16* component, size_t length) {
    // Empty components come from leading, trailing or doubled backslashes.
    if (length == 0) return false;
    if (length == 1 && component[0] == '.') return false;
    if (length == 2 && component[0] == '.' && component[1] == '.') return false;
    unit16 last = component[length - 1];
    if (last == '.' || last == ' ') return false;
    return !entry_component_is_device_name(component, length);
}

bool entry_name_is_valid(const unit16* name, size_t length) {
    if (length == 0 || length >= entry_name_capacity) return false;
    size_t start = 0;
    // i reaches length so that the last component is closed without reading name[length].
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || name[i] == '\\') {
            if (!component_is_valid(name + start, i - start)) return false;
            start = i + 1;
        } else if (is_forbidden_unit(name[i])) {
            return false;
        }
    }
    return true;
}
