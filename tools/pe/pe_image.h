// The one PE reader of the project's tools: headers and section table of a
// PE32 or PE32+ image, where each header lies in the file, and the mapping
// of RVAs to the bytes the file holds for them. The packer reads the DLLs
// it packs and its stub images through it, the inspector the images it
// reports on. Every read is bounds-checked (byte_view.h), so any bytes give
// a result.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe/byte_view.h"
#include "base/pe_format.h"

constexpr uint16_t pe_machine_x86_64 = 0x8664;
constexpr uint16_t pe_characteristic_dll = 0x2000;
// Section flags: initialized data, readable, writable, discardable.
constexpr uint32_t section_initialized_data = 0x00000040;
constexpr uint32_t section_readable = 0x40000000;
constexpr uint32_t section_writable = 0x80000000;

struct pe_section {
    std::string name;
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_offset;
    uint32_t raw_size;
    uint32_t characteristics;
};

struct pe_directory {
    uint32_t address;  // an RVA, except for the security directory: a file offset
    uint32_t size;
};

struct pe_image {
    uint16_t machine;
    uint16_t characteristics;
    bool pe32_plus;
    uint64_t optional_header;  // file offset of the optional header
    uint32_t optional_size;
    uint64_t section_table;    // file offset of the first section header
    uint32_t symbol_table;     // file offset of the COFF symbols, 0 when stripped
    uint32_t size_of_initialized_data;
    uint32_t section_alignment, file_alignment;
    uint32_t size_of_image, size_of_headers, checksum;
    uint16_t major_os_version, minor_os_version;
    uint16_t major_subsystem_version, minor_subsystem_version;
    uint16_t subsystem;
    uint16_t dll_characteristics;
    uint64_t image_base;
    uint64_t stack_reserve, stack_commit, heap_reserve, heap_commit;
    uint64_t directories_at;   // file offset of the data directories
    uint32_t directory_count;  // at most directory_slots; absent ones are zero
    pe_directory directories[directory_slots];
    std::vector<pe_section> sections;
};

enum pe_parse_result {
    pe_parsed,
    pe_parse_not_pe,     // no MZ header, or no PE signature where it points
    pe_parse_malformed,  // a header is cut short, of an unknown format, or outside the file
};

// Reads the DOS header's pointer, the PE signature, the COFF header, the
// optional header (PE32 or PE32+) and the section table of file. On failure
// *why says in words what is missing ("it has no PE signature").
pe_parse_result parse_pe_image(byte_view file, pe_image* image, std::string* why);

// The size file bytes holding [rva, rva + size), which must lie within the
// raw data of one section; false otherwise.
bool view_at_rva(byte_view file, const pe_image& image, uint32_t rva, uint32_t size, byte_view* out);

// The bytes from rva to the end of its section's raw data (no further than
// its virtual size, past which the loader gives zeros), for reading
// zero-terminated names; false when rva is in no section's raw data.
bool view_from_rva(byte_view file, const pe_image& image, uint32_t rva, byte_view* out);
