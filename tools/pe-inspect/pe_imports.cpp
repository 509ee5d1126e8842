/*
 * Walks the import descriptor table of a parsed image and collects each DLL name. Both the table
 * and the names are reached through view_from_rva, so every byte read lies inside one section's
 * raw data.
 */
#include "tools/pe-inspect/pe_imports.h"

namespace {

const uint32_t descriptor_size = 20;
const size_t longest_name = 1024;

}  // namespace

bool read_import_names(byte_view file, const pe_image& image, std::vector<std::string>* names,
                       std::string* error) {
    const pe_directory& directory = image.directories[directory_import];
    if (directory.address == 0) return true;
    byte_view table;
    if (!view_from_rva(file, image, directory.address, &table)) {
        *error = "import table outside the section data";
        return false;
    }
    // The table ends at an all-zero descriptor; the directory size is often
    // wrong, so the section end is the only bound trusted.
    for (uint64_t at = 0;; at += descriptor_size) {
        uint32_t name_rva, first_thunk, lookup;
        // Descriptors are 20 bytes: the lookup table RVA at 0, the name RVA at 12 and the first
        // thunk at 16. Running out of section data before an all-zero descriptor is an error.
        if (!read_u32(table, at, &lookup) || !read_u32(table, at + 12, &name_rva) ||
            !read_u32(table, at + 16, &first_thunk)) {
            *error = "import table has no terminating entry";
            return false;
        }
        if (name_rva == 0 && first_thunk == 0 && lookup == 0) return true;
        byte_view text;
        if (!view_from_rva(file, image, name_rva, &text)) {
            *error = "import name outside the section data";
            return false;
        }
        std::string name;
        for (size_t i = 0;; ++i) {
            // A name with more than 1024 bytes before its zero is rejected as unterminated, like
            // one that reaches the section end.
            if (i >= text.size || i > longest_name) {
                *error = "import name without terminator";
                return false;
            }
            if (text.data[i] == 0) break;
            name.push_back((char)text.data[i]);
        }
        names->push_back(name);
    }
}
