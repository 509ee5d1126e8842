#include "tools/pe/pe_exports.h"

#include <string.h>

namespace {

const uint32_t export_directory_size = 40;

bool name_at_rva_is(byte_view file, const pe_image& image, uint32_t rva, const char* wanted) {
    byte_view name;
    const size_t length = strlen(wanted) + 1;  // with its terminator
    return view_at_rva(file, image, rva, static_cast<uint32_t>(length), &name) &&
           memcmp(name.data, wanted, length) == 0;
}

}  // namespace

pe_export_lookup find_pe_export(byte_view file, const pe_image& image, const char* name, std::string* why) {
    const pe_directory& directory = image.directories[directory_export];
    if (directory.address == 0 || directory.size == 0) {
        *why = std::string("it exports nothing, so no ") + name;
        return pe_export_missing;
    }
    byte_view exports;
    uint32_t name_count, names_rva;
    if (!view_at_rva(file, image, directory.address, export_directory_size, &exports) ||
        !read_u32(exports, 24, &name_count) || !read_u32(exports, 32, &names_rva)) {
        *why = "its export directory lies outside the file";
        return pe_export_malformed;
    }
    if (name_count == 0) {
        *why = std::string("it exports no names, so no ") + name;
        return pe_export_missing;
    }
    byte_view names;
    if (!view_from_rva(file, image, names_rva, &names) || names.size / 4 < name_count) {
        *why = "its export name table lies outside the file";
        return pe_export_malformed;
    }
    for (uint32_t i = 0; i < name_count; ++i) {
        uint32_t name_rva = 0;
        read_u32(names, uint64_t(i) * 4, &name_rva);
        if (name_at_rva_is(file, image, name_rva, name)) return pe_export_found;
    }
    *why = std::string("it has no export named ") + name;
    return pe_export_missing;
}
