/*
 * Parses the DOS, COFF and optional headers and the section table into pe_image, and maps RVAs to
 * file bytes. parse_pe_image reads in file order, each step located by the one before. The DOS
 * pointer finds the signature, and the COFF header gives the optional header's size. That header
 * holds the format-dependent fields and the data directories, and the section table follows it.
 * view_from_rva and view_at_rva need the parsed sections and search them in table order.
 */
#include "tools/pe/pe_image.h"

#include <string.h>

namespace {

// Names longer than eight bytes are stored as "/N", an offset into the COFF
// string table that follows the symbol table; mingw's linker keeps it.
std::string section_name(byte_view file, const uint8_t raw[8], uint32_t symbols, uint32_t symbol_count) {
    // A raw name that is exactly eight bytes long fills the field with no terminator.
    size_t length = 0;
    while (length < 8 && raw[length] != 0) ++length;
    std::string name((const char*)raw, length);
    // Only "/" followed by digits, in an image that has symbols, refers to the string table;
    // anything else is the name itself.
    if (length < 2 || name[0] != '/' || symbols == 0) return name;
    uint64_t offset = 0;
    for (size_t i = 1; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9') return name;
        offset = offset * 10 + (uint64_t)(name[i] - '0');
    }
    // The string table starts right after symbol_count symbol records, so "/4" names the string 4
    // bytes past that start.
    uint64_t strings = (uint64_t)symbols + (uint64_t)symbol_count * coff_symbol_size;
    std::string full;
    // A name that leaves the file, or runs 256 bytes without a terminator, falls back to the raw
    // "/N" form.
    for (uint64_t at = strings + offset; full.size() < 256; ++at) {
        uint8_t c;
        if (!read_u8(file, at, &c)) return name;
        if (c == 0) return full;
        full.push_back((char)c);
    }
    return name;
}

pe_parse_result fail(std::string* why, pe_parse_result result, const char* text) {
    *why = text;
    return result;
}

// The fields whose place differs between PE32 and PE32+: the image base,
// the stack and heap sizes and the directory count.
bool read_format_fields(byte_view optional, pe_image* image) {
    // PE32+ stores the image base and the four stack and heap sizes as 64-bit fields. PE32 has a
    // 32-bit base at 28 and 32-bit sizes, which are widened here.
    if (image->pe32_plus) {
        image->directories_at = optional_directories_pe32_plus;
        return read_u64(optional, 24, &image->image_base) && read_u64(optional, 72, &image->stack_reserve) &&
               read_u64(optional, 80, &image->stack_commit) && read_u64(optional, 88, &image->heap_reserve) &&
               read_u64(optional, 96, &image->heap_commit) &&
               read_u32(optional, optional_directory_count_pe32_plus, &image->directory_count);
    }
    uint32_t base, stack_reserve, stack_commit, heap_reserve, heap_commit;
    image->directories_at = optional_directories_pe32;
    if (!read_u32(optional, 28, &base) || !read_u32(optional, 72, &stack_reserve) ||
        !read_u32(optional, 76, &stack_commit) || !read_u32(optional, 80, &heap_reserve) ||
        !read_u32(optional, 84, &heap_commit) ||
        !read_u32(optional, optional_directory_count_pe32, &image->directory_count))
        return false;
    image->image_base = base;
    image->stack_reserve = stack_reserve;
    image->stack_commit = stack_commit;
    image->heap_reserve = heap_reserve;
    image->heap_commit = heap_commit;
    return true;
}

bool read_common_fields(byte_view optional, pe_image* image) {
    return read_u32(optional, optional_size_of_initialized_data, &image->size_of_initialized_data) &&
           read_u32(optional, optional_section_alignment, &image->section_alignment) &&
           read_u32(optional, optional_file_alignment, &image->file_alignment) &&
           read_u16(optional, optional_major_os_version, &image->major_os_version) &&
           read_u16(optional, optional_minor_os_version, &image->minor_os_version) &&
           read_u16(optional, optional_major_subsystem_version, &image->major_subsystem_version) &&
           read_u16(optional, optional_minor_subsystem_version, &image->minor_subsystem_version) &&
           read_u32(optional, optional_size_of_image, &image->size_of_image) &&
           read_u32(optional, optional_size_of_headers, &image->size_of_headers) &&
           read_u32(optional, optional_checksum, &image->checksum) &&
           read_u16(optional, optional_subsystem, &image->subsystem) &&
           read_u16(optional, optional_dll_characteristics, &image->dll_characteristics);
}

// Directories beyond the optional header's size are taken as absent.
void read_directories(byte_view optional, pe_image* image) {
    // parse_pe_image first checks that optional_size is at least directories_at, so this
    // subtraction cannot wrap. With 8-byte entries, 128 bytes past directories_at fit 16
    // directories.
    const uint32_t fitting = (image->optional_size - (uint32_t)image->directories_at) / directory_entry_size;
    const uint32_t count = image->directory_count < fitting ? image->directory_count : fitting;
    // The count is the least of three values: the header's claim, the entries that fit in the
    // header, and the slots pe_image holds.
    image->directory_count = count < directory_slots ? count : directory_slots;
    for (uint32_t i = 0; i < directory_slots; ++i) {
        image->directories[i].address = 0;
        image->directories[i].size = 0;
        if (i >= image->directory_count) continue;
        const uint64_t entry = image->directories_at + directory_entry_size * i;
        read_u32(optional, entry + directory_entry_address, &image->directories[i].address);
        read_u32(optional, entry + directory_entry_size_field, &image->directories[i].size);
    }
    // Until this point directories_at is relative to the optional header, as the reads above need.
    // Adding the header's offset turns it into a file offset.
    image->directories_at += image->optional_header;
}

}  // namespace

pe_parse_result parse_pe_image(byte_view file, pe_image* image, std::string* why) {
    uint16_t mz;
    uint32_t pe, signature;
    // 0x5A4D is "MZ" read little-endian.
    if (!read_u16(file, 0, &mz) || mz != 0x5A4D) return fail(why, pe_parse_not_pe, "it does not start with an MZ header");
    if (!read_u32(file, dos_pe_pointer, &pe) || !read_u32(file, pe, &signature) || signature != 0x00004550)
        return fail(why, pe_parse_not_pe, "it has no PE signature");
    // Uses 64-bit arithmetic so that a pointer near 4 GiB cannot wrap.
    const uint64_t coff = (uint64_t)pe + pe_signature_size;
    uint16_t section_count, optional_size;
    uint32_t symbol_count;
    if (!read_u16(file, coff + coff_machine, &image->machine) ||
        !read_u16(file, coff + coff_section_count, &section_count) ||
        !read_u32(file, coff + coff_symbol_table, &image->symbol_table) ||
        !read_u32(file, coff + coff_symbol_count, &symbol_count) ||
        !read_u16(file, coff + coff_optional_size, &optional_size) ||
        !read_u16(file, coff + coff_characteristics, &image->characteristics))
        return fail(why, pe_parse_malformed, "its PE file header is cut short");
    image->optional_header = coff + coff_header_size;
    image->optional_size = optional_size;
    byte_view optional;
    uint16_t magic;
    // The whole optional header must lie in the file. Every later field read goes through this
    // view, so a field past optional_size fails even when the file is longer.
    if (!sub_view(file, image->optional_header, optional_size, &optional) || !read_u16(optional, optional_magic, &magic))
        return fail(why, pe_parse_malformed, "its PE optional header is missing or cut short");
    if (magic != optional_magic_pe32 && magic != optional_magic_pe32_plus)
        return fail(why, pe_parse_malformed, "its PE optional header has an unknown format");
    image->pe32_plus = magic == optional_magic_pe32_plus;
    // The directories must start inside the declared header, which read_directories relies on.
    if (!read_format_fields(optional, image) || !read_common_fields(optional, image) ||
        optional_size < image->directories_at)
        return fail(why, pe_parse_malformed, "its PE optional header is cut short");
    read_directories(optional, image);
    // Cleared so that a reused pe_image does not keep its old sections.
    image->sections.clear();
    image->section_table = image->optional_header + optional_size;
    // Checking the whole table once is what lets the loop copy names with memcpy and ignore the
    // read results.
    if (!view_has(file, image->section_table, (uint64_t)section_count * section_header_size))
        return fail(why, pe_parse_malformed, "its section table is cut short");
    for (uint32_t i = 0; i < section_count; ++i) {
        const uint64_t at = image->section_table + (uint64_t)i * section_header_size;
        uint8_t raw_name[section_name_size];
        memcpy(raw_name, file.data + at + section_name_field, section_name_size);
        pe_section s;
        s.name = section_name(file, raw_name, image->symbol_table, symbol_count);
        read_u32(file, at + section_virtual_size, &s.virtual_size);
        read_u32(file, at + section_virtual_address, &s.virtual_address);
        read_u32(file, at + section_raw_size, &s.raw_size);
        read_u32(file, at + section_raw_offset, &s.raw_offset);
        read_u32(file, at + section_characteristics, &s.characteristics);
        image->sections.push_back(s);
    }
    return pe_parsed;
}

bool view_from_rva(byte_view file, const pe_image& image, uint32_t rva, byte_view* out) {
    for (const pe_section& s : image.sections) {
        // Past the virtual size the loader gives zeros, not file bytes.
        uint32_t span = s.raw_size;
        // A virtual size of zero leaves raw_size as the span. For example, virtual_address 0x1000,
        // raw_size 0x200, virtual_size 0x150 and rva 0x1100 give inside 0x100 and a 0x50-byte
        // view.
        if (s.virtual_size != 0 && s.virtual_size < span) span = s.virtual_size;
        if (rva < s.virtual_address || (uint64_t)rva - s.virtual_address >= span) continue;
        uint64_t inside = (uint64_t)rva - s.virtual_address;
        // The first section that covers rva decides. If its raw data lies past the end of the
        // file, the result is false and no other section is tried.
        return sub_view(file, (uint64_t)s.raw_offset + inside, span - inside, out);
    }
    return false;
}

bool view_at_rva(byte_view file, const pe_image& image, uint32_t rva, uint32_t size, byte_view* out) {
    byte_view rest;
    if (!view_from_rva(file, image, rva, &rest)) return false;
    // Narrows the rest of the section to size bytes, so [rva, rva + size) must not cross the
    // section's span.
    return sub_view(rest, 0, size, out);
}
