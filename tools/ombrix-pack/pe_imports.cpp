#include "ombrix-pack/pe_imports.h"

namespace {

const uint32_t import_directory = 1;
const uint32_t descriptor_size = 20;
// More than any real image has; a longer table is damage, not imports.
const uint32_t most_descriptors = 65536;

// The zero-terminated name at rva, read byte by byte: names are short.
bool read_import_name(const byte_source& s, const pe_headers& headers, uint32_t rva, std::string* name,
                      std::string* why) {
    name->clear();
    for (uint32_t i = 0; i <= pe_import_name_limit; ++i) {
        uint64_t offset;
        unsigned char c;
        if (rva > UINT32_MAX - i || !rva_to_offset(s, headers, rva + i, &offset) || !s.read(s.context, offset, &c, 1)) {
            *why = "an import name lies outside the file";
            return false;
        }
        if (c == 0) {
            if (name->empty()) *why = "an import name is empty";
            return !name->empty();
        }
        if (c < 0x20 || c == 0x7F) {
            *why = "an import name holds a control character";
            return false;
        }
        name->push_back(static_cast<char>(c));
    }
    *why = "an import name is longer than " + std::to_string(pe_import_name_limit) + " bytes";
    return false;
}

}  // namespace

bool read_pe_imports(const byte_source& s, std::vector<std::string>* names, std::string* why) {
    pe_headers headers;
    if (read_pe_headers(s, &headers, why) != pe_headers_ok || !read_pe_directories(s, &headers, why)) return false;
    uint32_t table_rva, table_size;
    if (!read_pe_directory(s, headers, import_directory, &table_rva, &table_size, why)) return false;
    if (table_rva == 0) return true;
    // The table ends at an all-zero descriptor; its size in the directory
    // is often wrong, so each descriptor is mapped on its own instead.
    for (uint32_t i = 0; i < most_descriptors; ++i) {
        const uint64_t rva = uint64_t(table_rva) + uint64_t(i) * descriptor_size;
        uint64_t start, end;
        uint32_t lookup, name_rva, first_thunk;
        if (rva + descriptor_size - 1 > UINT32_MAX || !rva_to_offset(s, headers, uint32_t(rva), &start) ||
            !rva_to_offset(s, headers, uint32_t(rva + descriptor_size - 1), &end) ||
            end != start + descriptor_size - 1 || !read_u32(s, start, &lookup) || !read_u32(s, start + 12, &name_rva) ||
            !read_u32(s, start + 16, &first_thunk)) {
            *why = "its import table lies outside the file or has no end";
            return false;
        }
        if (lookup == 0 && name_rva == 0 && first_thunk == 0) return true;
        std::string name;
        if (!read_import_name(s, headers, name_rva, &name, why)) return false;
        names->push_back(name);
    }
    *why = "its import table has no end";
    return false;
}
