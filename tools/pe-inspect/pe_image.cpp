/*
 * Parses a PE32+ file's headers into pe_image and maps RVAs onto file bytes. parse_pe_image
 * follows the pointer at 0x3C to the PE signature, reads the COFF header, checks the optional
 * header's magic and copies its fixed fields, up to directory_slots data directories and every
 * section header. section_name resolves long names through the COFF string table. view_from_rva
 * and view_at_rva search the parsed section list, so they need a successful parse first.
 */
#include "tools/pe-inspect/pe_image.h"

#include <string.h>

namespace {

const uint16_t pe32_plus_magic = 0x20B;
const uint32_t optional_fixed_size = 112;  // PE32+ fields before the directories
const uint32_t section_header_size = 40;
const uint32_t coff_symbol_size = 18;

// Names longer than eight bytes are stored as "/N", an offset into the COFF
// string table that follows the symbol table; mingw's linker keeps it.
std::string section_name(byte_view file, const uint8_t raw[8], uint32_t symbols, uint32_t symbol_count) {
    size_t length = 0;
    while (length < 8 && raw[length] != 0) ++length;
    std::string name((const char*)raw, length);
    // A name shorter than two bytes, one not starting with '/', or any name in an image without a
    // symbol table is taken as it stands.
    if (length < 2 || name[0] != '/' || symbols == 0) return name;
    uint64_t offset = 0;
    for (size_t i = 1; i < length; ++i) {
        // Any non-digit after '/' makes the name literal. For example, "/4" gives string-table
        // offset 4.
        if (name[i] < '0' || name[i] > '9') return name;
        offset = offset * 10 + (uint64_t)(name[i] - '0');
    }
    // The string table begins right after the 18-byte symbols. A symbol table at 1000 with 10
    // symbols puts it at 1180.
    uint64_t strings = (uint64_t)symbols + (uint64_t)symbol_count * coff_symbol_size;
    std::string full;
    // Names are capped at 256 bytes. A longer one, or one running past the file end, falls back to
    // the raw eight bytes.
    for (uint64_t at = strings + offset; full.size() < 256; ++at) {
        uint8_t c;
        if (!read_u8(file, at, &c)) return name;
        if (c == 0) return full;
        full.push_back((char)c);
    }
    return name;
}

bool fail(std::string* error, const char* text) {
    *error = text;
    return false;
}

}  // namespace

bool parse_pe_image(byte_view file, pe_image* image, std::string* error) {
    uint16_t mz;
    if (!read_u16(file, 0, &mz) || mz != 0x5A4D) return fail(error, "not a PE image (no MZ header)");
    uint32_t pe;
    if (!read_u32(file, 0x3C, &pe)) return fail(error, "truncated DOS header");
    uint32_t signature;
    if (!read_u32(file, pe, &signature) || signature != 0x00004550)
        return fail(error, "not a PE image (no PE signature)");
    uint64_t coff = (uint64_t)pe + 4;
    uint16_t section_count, optional_size;
    uint32_t symbols, symbol_count;
    if (!read_u16(file, coff, &image->machine) || !read_u16(file, coff + 2, &section_count) ||
        !read_u32(file, coff + 8, &symbols) || !read_u32(file, coff + 12, &symbol_count) ||
        !read_u16(file, coff + 16, &optional_size) || !read_u16(file, coff + 18, &image->characteristics))
        return fail(error, "truncated COFF header");
    uint64_t opt = coff + 20;
    byte_view optional;
    // The optional header must fit in the file at its declared size, so the reads below are
    // bounded by optional_size rather than by the file.
    if (!sub_view(file, opt, optional_size, &optional)) return fail(error, "truncated optional header");
    uint16_t magic;
    if (!read_u16(optional, 0, &magic)) return fail(error, "truncated optional header");
    if (magic != pe32_plus_magic) return fail(error, "not a PE32+ image");
    uint32_t declared_directories;
    if (optional_size < optional_fixed_size || !read_u64(optional, 24, &image->image_base) ||
        !read_u16(optional, 40, &image->major_os_version) || !read_u16(optional, 42, &image->minor_os_version) ||
        !read_u16(optional, 48, &image->major_subsystem_version) ||
        !read_u16(optional, 50, &image->minor_subsystem_version) || !read_u16(optional, 68, &image->subsystem) ||
        !read_u16(optional, 70, &image->dll_characteristics) || !read_u64(optional, 72, &image->stack_reserve) ||
        !read_u64(optional, 80, &image->stack_commit) || !read_u64(optional, 88, &image->heap_reserve) ||
        !read_u64(optional, 96, &image->heap_commit) || !read_u32(optional, 108, &declared_directories))
        return fail(error, "truncated optional header");
    // The check above keeps optional_size at least 112, so this cannot underflow. For example,
    // optional_size 240 fits (240 - 112) / 8 = 16 directories; the result is further bounded by
    // the declared count and by directory_slots.
    uint32_t fitting = (optional_size - optional_fixed_size) / 8;
    uint32_t count = declared_directories < fitting ? declared_directories : fitting;
    image->directory_count = count < directory_slots ? count : directory_slots;
    // Every slot is zeroed so that absent directories read as address 0, size 0. Reads for present
    // slots lie inside optional, so their results need no check.
    for (uint32_t i = 0; i < directory_slots; ++i) {
        image->directories[i].address = 0;
        image->directories[i].size = 0;
        if (i >= image->directory_count) continue;
        read_u32(optional, optional_fixed_size + 8 * i, &image->directories[i].address);
        read_u32(optional, optional_fixed_size + 8 * i + 4, &image->directories[i].size);
    }
    image->sections.clear();
    uint64_t table = opt + optional_size;
    // The whole table is checked at once, so the memcpy and per-field reads below stay in bounds
    // and their results are ignored.
    if (!view_has(file, table, (uint64_t)section_count * section_header_size))
        return fail(error, "truncated section table");
    for (uint32_t i = 0; i < section_count; ++i) {
        uint64_t at = table + (uint64_t)i * section_header_size;
        uint8_t raw_name[8];
        memcpy(raw_name, file.data + at, 8);
        pe_section s;
        s.name = section_name(file, raw_name, symbols, symbol_count);
        read_u32(file, at + 8, &s.virtual_size);
        read_u32(file, at + 12, &s.virtual_address);
        read_u32(file, at + 16, &s.raw_size);
        read_u32(file, at + 20, &s.raw_offset);
        read_u32(file, at + 36, &s.characteristics);
        image->sections.push_back(s);
    }
    return true;
}

bool view_from_rva(byte_view file, const pe_image& image, uint32_t rva, byte_view* out) {
    for (const pe_section& s : image.sections) {
        // Past the virtual size the loader gives zeros, not file bytes.
        uint32_t span = s.raw_size;
        // A zero virtual size leaves the raw size as the bound. Otherwise the smaller size wins:
        // raw 0x400 with virtual 0x300 maps only 0x300 bytes.
        if (s.virtual_size != 0 && s.virtual_size < span) span = s.virtual_size;
        if (rva < s.virtual_address || (uint64_t)rva - s.virtual_address >= span) continue;
        uint64_t inside = (uint64_t)rva - s.virtual_address;
        // The view runs to the end of that span. sub_view still fails when the raw data lies past
        // the file end.
        return sub_view(file, (uint64_t)s.raw_offset + inside, span - inside, out);
    }
    return false;
}

bool view_at_rva(byte_view file, const pe_image& image, uint32_t rva, uint32_t size, byte_view* out) {
    byte_view rest;
    if (!view_from_rva(file, image, rva, &rest)) return false;
    // A range that crosses the end of the section's span fails here.
    return sub_view(rest, 0, size, out);
}
