/*
 * Orders entries with top-level files first. Nested ones follow, compared by directory list, then
 * by file name.
 */
#include "ombrix-pack/inputs/entry_order.h"

#include <algorithm>

bool entry_goes_before(const pack_entry& a, const pack_entry& b) {
    const bool a_nested = !a.directories.empty(), b_nested = !b.directories.empty();
    if (a_nested != b_nested) return !a_nested;
    // std::u16string compares char16_t, which is unsigned: unit order.
    if (a.directories != b.directories) return a.directories < b.directories;
    return a.file_name < b.file_name;
}

void sort_entries(std::vector<pack_entry>* entries) {
    std::sort(entries->begin(), entries->end(), entry_goes_before);
}
