/*
 * Looks names up in a PE image's export directory. export_name_table checks the directory and
 * finds the array of name RVAs. Each public lookup walks that array in order and reads each name
 * through the section mapping. find_pe_export compares exact names. find_mangled_pe_export
 * searches names starting with _Z for a length-prefixed identifier. find_pe_export_address follows
 * the matching name's ordinal into the function table.
 */
#include "tools/pe/pe_exports.h"

#include <string.h>

namespace {

bool name_at_rva_is(byte_view file, const pe_image& image, uint32_t rva, const char* wanted) {
    byte_view name;
    // Comparing the terminator too means that a wanted name "run" does not match an export named
    // "run_code".
    const size_t length = strlen(wanted) + 1;  // with its terminator
    return view_at_rva(file, image, rva, static_cast<uint32_t>(length), &name) &&
           memcmp(name.data, wanted, length) == 0;
}

// The name at rva, up to its terminator, when that lies inside the file
// within the first KiB: an export name is never longer.
bool name_at_rva(byte_view file, const pe_image& image, uint32_t rva, std::string* name) {
    const size_t limit = 1024;
    byte_view rest;
    if (!view_from_rva(file, image, rva, &rest)) return false;
    // strnlen stops at the smaller of the section's remaining bytes and the limit. Reaching either
    // one means no terminator was found there, so the name is refused.
    const size_t length = strnlen(reinterpret_cast<const char*>(rest.data), rest.size < limit ? rest.size : limit);
    if (length == rest.size || length == limit) return false;
    name->assign(reinterpret_cast<const char*>(rest.data), length);
    return true;
}

// The export name table: *count pointers to names in *names. Missing (no
// export directory or no names) or malformed, with *why saying which.
pe_export_lookup export_name_table(byte_view file, const pe_image& image, const char* name, byte_view* names,
                                   uint32_t* count, std::string* why) {
    // name feeds only the messages; the lookup itself does not use it.
    const pe_directory& directory = image.directories[directory_export];
    if (directory.address == 0 || directory.size == 0) {
        *why = std::string("it exports nothing, so no ") + name;
        return pe_export_missing;
    }
    byte_view exports;
    uint32_t names_rva;
    if (!view_at_rva(file, image, directory.address, export_directory_size, &exports) ||
        !read_u32(exports, export_name_count, count) || !read_u32(exports, export_names, &names_rva)) {
        *why = "its export directory lies outside the file";
        return pe_export_malformed;
    }
    if (*count == 0) {
        *why = std::string("it exports no names, so no ") + name;
        return pe_export_missing;
    }
    // Dividing the size instead of multiplying count by 4 keeps a huge count from wrapping. The
    // table may run past count entries, up to the end of its section's data.
    if (!view_from_rva(file, image, names_rva, names) || names->size / 4 < *count) {
        *why = "its export name table lies outside the file";
        return pe_export_malformed;
    }
    return pe_export_found;
}

}  // namespace

pe_export_lookup find_pe_export(byte_view file, const pe_image& image, const char* name, std::string* why) {
    byte_view names;
    uint32_t name_count = 0;
    const pe_export_lookup table = export_name_table(file, image, name, &names, &name_count, why);
    if (table != pe_export_found) return table;
    for (uint32_t i = 0; i < name_count; ++i) {
        uint32_t name_rva = 0;
        // names holds at least name_count four-byte entries, so this read stays inside it.
        read_u32(names, uint64_t(i) * 4, &name_rva);
        if (name_at_rva_is(file, image, name_rva, name)) return pe_export_found;
    }
    *why = std::string("it has no export named ") + name;
    return pe_export_missing;
}

bool find_mangled_pe_export(byte_view file, const pe_image& image, const char* name, std::string* mangled) {
    byte_view names;
    uint32_t name_count = 0;
    std::string why;
    if (export_name_table(file, image, name, &names, &name_count, &why) != pe_export_found) return false;
    // The length-prefixed source name, as the C++ mangling writes it.
    const std::string encoded = std::to_string(strlen(name)) + name;
    for (uint32_t i = 0; i < name_count; ++i) {
        uint32_t name_rva = 0;
        std::string exported;
        read_u32(names, uint64_t(i) * 4, &name_rva);
        if (!name_at_rva(file, image, name_rva, &exported) || exported.compare(0, 2, "_Z") != 0) continue;
        // Searching from 2 skips "_Z", so at is at least 2 and at - 1 is a valid index.
        const size_t at = exported.find(encoded, 2);
        // Not the end of a longer name's length ("18run_code_and_more").
        if (at == std::string::npos || (exported[at - 1] >= '0' && exported[at - 1] <= '9')) continue;
        *mangled = exported;
        return true;
    }
    return false;
}

bool find_pe_export_address(byte_view file, const pe_image& image, const char* name, uint32_t* rva) {
    byte_view names;
    uint32_t name_count = 0;
    std::string why;
    if (export_name_table(file, image, name, &names, &name_count, &why) != pe_export_found) return false;
    byte_view exports, ordinals, functions;
    uint32_t function_count = 0, functions_rva = 0, ordinals_rva = 0;
    // The directory is read again to reach the ordinal and function tables. Ordinals run parallel
    // to the names, two bytes each, and the function table holds four-byte RVAs.
    if (!view_at_rva(file, image, image.directories[directory_export].address, export_directory_size, &exports) ||
        !read_u32(exports, export_function_count, &function_count) ||
        !read_u32(exports, export_functions, &functions_rva) ||
        !read_u32(exports, export_name_ordinals, &ordinals_rva) ||
        !view_at_rva(file, image, ordinals_rva, name_count * 2, &ordinals) ||
        !view_at_rva(file, image, functions_rva, function_count * 4, &functions))
        return false;
    for (uint32_t i = 0; i < name_count; ++i) {
        uint32_t name_rva = 0;
        uint16_t index = 0;
        read_u32(names, uint64_t(i) * 4, &name_rva);
        if (!name_at_rva_is(file, image, name_rva, name)) continue;
        // The first equal name decides. Its ordinal indexes the function table, and an
        // out-of-range ordinal returns false without trying later names.
        return read_u16(ordinals, uint64_t(i) * 2, &index) && index < function_count &&
               read_u32(functions, uint64_t(index) * 4, rva);
    }
    return false;
}
