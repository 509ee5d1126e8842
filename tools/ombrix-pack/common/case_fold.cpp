#include "ombrix-pack/common/case_fold.h"

// In these blocks upper and lower case alternate unit by unit; the lower
// case member of each pair is the one whose parity differs from the block
// start.
struct alternating_block {
    char16_t first, last;
};

static const alternating_block alternating_blocks[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
};

char16_t fold_case_unit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7)) return static_cast<char16_t>(c - 0x20);
    if (c == 0x00FF) return 0x0178;
    for (const alternating_block& block : alternating_blocks) {
        if (c >= block.first && c <= block.last) {
            return ((c - block.first) & 1) ? static_cast<char16_t>(c - 1) : c;
        }
    }
    if (c == 0x03C2) return 0x03A3;  // final sigma
    if (c >= 0x03B1 && c <= 0x03CB) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
    return c;
}

std::u16string fold_case(const std::u16string& text) {
    std::u16string folded(text);
    for (char16_t& c : folded) c = fold_case_unit(c);
    return folded;
}
