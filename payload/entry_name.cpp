#include "payload/entry_name.h"

static bool is_forbidden_unit(unit16 c) {
    if (c < 0x20) return true;
    switch (c) {
        case '<': case '>': case ':': case '"': case '/': case '|': case '?': case '*':
            return true;
        default:
            return false;
    }
}

static unit16 upper_ascii(unit16 c) { return (c >= 'a' && c <= 'z') ? unit16(c - 32) : c; }

// Device names stay devices whatever extension follows them ("nul.txt").
static bool is_device_name(const unit16* component, size_t length) {
    size_t stem = 0;
    while (stem < length && component[stem] != '.') ++stem;
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL"};
    if (stem == 3) {
        for (const char* device : plain) {
            if (upper_ascii(component[0]) == device[0] && upper_ascii(component[1]) == device[1] &&
                upper_ascii(component[2]) == device[2])
                return true;
        }
        return false;
    }
    if (stem == 4 && component[3] >= '1' && component[3] <= '9') {
        unit16 a = upper_ascii(component[0]), b = upper_ascii(component[1]), c = upper_ascii(component[2]);
        return (a == 'C' && b == 'O' && c == 'M') || (a == 'L' && b == 'P' && c == 'T');
    }
    return false;
}

static bool component_is_valid(const unit16* component, size_t length) {
    if (length == 0) return false;
    if (length == 1 && component[0] == '.') return false;
    if (length == 2 && component[0] == '.' && component[1] == '.') return false;
    unit16 last = component[length - 1];
    if (last == '.' || last == ' ') return false;
    return !is_device_name(component, length);
}

bool entry_name_is_valid(const unit16* name, size_t length) {
    if (length == 0 || length >= entry_name_capacity) return false;
    size_t start = 0;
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
