#include "process/module_imports.h"

#include <stdint.h>

#include "base/pe_format.h"

namespace {

struct file_bytes {
    const unsigned char* data;
    size_t size;
};

bool holds(file_bytes file, uint64_t at, uint64_t count) { return at <= file.size && count <= file.size - at; }

bool read_u16(file_bytes file, uint64_t at, uint32_t* value) {
    if (!holds(file, at, 2)) return false;
    *value = file.data[at] | static_cast<uint32_t>(file.data[at + 1]) << 8;
    return true;
}

bool read_u32(file_bytes file, uint64_t at, uint32_t* value) {
    if (!holds(file, at, 4)) return false;
    *value = file.data[at] | static_cast<uint32_t>(file.data[at + 1]) << 8 |
             static_cast<uint32_t>(file.data[at + 2]) << 16 | static_cast<uint32_t>(file.data[at + 3]) << 24;
    return true;
}

struct section_table {
    uint64_t at;  // file offset of the first section header
    uint32_t count;
};

// The file bytes of rva to the end of its section's raw data (no further
// than the section's virtual size, past which the loader gives zeros):
// *at and *count. False when rva lies in no section's raw data, or that
// data runs past the file.
bool bytes_at_rva(file_bytes file, section_table sections, uint32_t rva, uint64_t* at, uint64_t* count) {
    for (uint32_t i = 0; i < sections.count; ++i) {
        const uint64_t header = sections.at + static_cast<uint64_t>(i) * section_header_size;
        uint32_t virtual_size = 0, address = 0, raw_size = 0, raw_offset = 0;
        read_u32(file, header + section_virtual_size, &virtual_size);
        read_u32(file, header + section_virtual_address, &address);
        read_u32(file, header + section_raw_size, &raw_size);
        read_u32(file, header + section_raw_offset, &raw_offset);
        uint32_t span = raw_size;
        if (virtual_size != 0 && virtual_size < span) span = virtual_size;
        if (rva < address || static_cast<uint64_t>(rva) - address >= span) continue;
        const uint64_t inside = static_cast<uint64_t>(rva) - address;
        *at = raw_offset + inside;
        *count = span - inside;
        return holds(file, *at, *count);
    }
    return false;
}

// The import directory's RVA (0: none) and the section table, from the
// headers; false when they are no PE image's or are cut short.
bool read_headers(file_bytes file, uint32_t* import_rva, section_table* sections) {
    uint32_t mz = 0, pe = 0, signature = 0;
    if (!read_u16(file, 0, &mz) || mz != 0x5A4D || !read_u32(file, dos_pe_pointer, &pe) ||
        !read_u32(file, pe, &signature) || signature != 0x00004550)
        return false;
    const uint64_t coff = static_cast<uint64_t>(pe) + pe_signature_size;
    uint32_t section_count = 0, optional_size = 0, magic = 0;
    if (!read_u16(file, coff + coff_section_count, &section_count) ||
        !read_u16(file, coff + coff_optional_size, &optional_size))
        return false;
    const uint64_t optional = coff + coff_header_size;
    if (!holds(file, optional, optional_size) || optional_size < 2 ||
        !read_u16(file, optional + optional_magic, &magic))
        return false;
    if (magic != optional_magic_pe32 && magic != optional_magic_pe32_plus) return false;
    const bool plus = magic == optional_magic_pe32_plus;
    const uint32_t directories = plus ? optional_directories_pe32_plus : optional_directories_pe32;
    uint32_t directory_count = 0;
    if (optional_size < directories ||
        !read_u32(file, optional + (plus ? optional_directory_count_pe32_plus : optional_directory_count_pe32),
                  &directory_count))
        return false;
    // Directories past the optional header's size are absent.
    const uint32_t fitting = (optional_size - directories) / directory_entry_size;
    *import_rva = 0;
    if (directory_import < directory_count && directory_import < fitting)
        read_u32(file, optional + directories + directory_import * directory_entry_size + directory_entry_address,
                 import_rva);
    sections->at = optional + optional_size;
    sections->count = section_count;
    return holds(file, sections->at, static_cast<uint64_t>(section_count) * section_header_size);
}

// The zero-terminated name at rva into name; false when it lies outside
// the section data, is empty or too long, or holds a control character.
bool read_name(file_bytes file, section_table sections, uint32_t rva, char* name) {
    uint64_t at = 0, count = 0;
    if (!bytes_at_rva(file, sections, rva, &at, &count)) return false;
    for (uint64_t i = 0; i < import_name_capacity; ++i) {
        if (i >= count) return false;
        const unsigned char c = file.data[at + i];
        name[i] = static_cast<char>(c);
        if (c == 0) return i > 0;
        if (c < 0x20 || c == 0x7F) return false;
    }
    return false;
}

}  // namespace

bool visit_module_imports(const unsigned char* bytes, size_t size, import_visitor visit, void* context) {
    const file_bytes file = {bytes, size};
    uint32_t import_rva = 0;
    section_table sections;
    if (!read_headers(file, &import_rva, &sections)) return false;
    if (import_rva == 0) return true;
    uint64_t table = 0, room = 0;
    if (!bytes_at_rva(file, sections, import_rva, &table, &room)) return false;
    for (uint32_t i = 0;; ++i) {
        const uint64_t at = static_cast<uint64_t>(i) * import_descriptor_size;
        if (at > room || room - at < import_descriptor_size) return false;
        uint32_t lookup = 0, name_rva = 0, first_thunk = 0;
        read_u32(file, table + at + import_descriptor_lookup, &lookup);
        read_u32(file, table + at + import_descriptor_name, &name_rva);
        read_u32(file, table + at + import_descriptor_first_thunk, &first_thunk);
        if (lookup == 0 && name_rva == 0 && first_thunk == 0) return true;
        if (i == import_descriptors_most) return false;
        char name[import_name_capacity];
        if (!read_name(file, sections, name_rva, name)) return false;
        if (!visit(name, context)) return true;
    }
}
