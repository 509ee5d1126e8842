/*
 * Lists the DLL names in a PE image's import directory. read_import_names walks the descriptor
 * array up to an all-zero descriptor and hands each name RVA to read_import_name, which reads and
 * checks one zero-terminated name. Names are appended as they are found, so on failure *names
 * keeps the ones before the bad name.
 */
#include "tools/pe/pe_imports.h"

namespace {

bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
}

// The zero-terminated name at rva.
bool read_import_name(byte_view file, const pe_image& image, uint32_t rva, std::string* name, std::string* why) {
    byte_view text;
    if (!view_from_rva(file, image, rva, &text)) return fail(why, "an import name lies outside the file");
    name->clear();
    // Index limit may hold the terminator, so a name can have up to pe_import_name_limit
    // characters: with a limit of 260, a 260-byte name passes and a 261-byte name fails.
    for (size_t i = 0; i <= pe_import_name_limit; ++i) {
        if (i >= text.size) return fail(why, "an import name lies outside the file");
        const unsigned char c = text.data[i];
        if (c == 0) return !name->empty() || fail(why, "an import name is empty");
        if (c < 0x20 || c == 0x7F) return fail(why, "an import name holds a control character");
        name->push_back(static_cast<char>(c));
    }
    *why = "an import name is longer than " + std::to_string(pe_import_name_limit) + " bytes";
    return false;
}

}  // namespace

bool read_import_names(byte_view file, const pe_image& image, std::vector<std::string>* names, std::string* why) {
    const pe_directory& directory = image.directories[directory_import];
    // Only a zero address counts as no imports; the directory size is not consulted.
    if (directory.address == 0) return true;
    byte_view table;
    if (!view_from_rva(file, image, directory.address, &table))
        return fail(why, "its import table lies outside the file");
    // The table ends at an all-zero descriptor; the directory's size is
    // often wrong, so the end of the section's data is the only bound.
    for (uint64_t at = 0;; at += import_descriptor_size) {
        uint32_t lookup, name_rva, first_thunk;
        if (!read_u32(table, at + import_descriptor_lookup, &lookup) ||
            !read_u32(table, at + import_descriptor_name, &name_rva) ||
            !read_u32(table, at + import_descriptor_first_thunk, &first_thunk) ||
            !view_has(table, at, import_descriptor_size))
            return fail(why, "its import table lies outside the file or has no end");
        // These three fields mark the terminating descriptor. The loop ends here, or fails once
        // the next descriptor would leave the section data.
        if (lookup == 0 && name_rva == 0 && first_thunk == 0) return true;
        std::string name;
        if (!read_import_name(file, image, name_rva, &name, why)) return false;
        names->push_back(name);
    }
}
