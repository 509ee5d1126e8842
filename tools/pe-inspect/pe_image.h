// Headers and section table of a PE32+ image, and mapping of RVAs to the
// bytes the file holds for them.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe-inspect/byte_view.h"

constexpr uint32_t directory_import = 1;
constexpr uint32_t directory_resource = 2;
constexpr uint32_t directory_security = 4;
constexpr uint32_t directory_slots = 16;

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
    uint16_t major_os_version, minor_os_version;
    uint16_t major_subsystem_version, minor_subsystem_version;
    uint16_t subsystem;
    uint16_t dll_characteristics;
    uint64_t image_base;
    uint64_t stack_reserve, stack_commit, heap_reserve, heap_commit;
    uint32_t directory_count;  // at most directory_slots; absent ones are zero
    pe_directory directories[directory_slots];
    std::vector<pe_section> sections;
};

// Reads the DOS stub pointer, COFF header, PE32+ optional header and section
// table of file. Returns false with a one-line reason in *error when any of
// them is missing, cut short or not PE32+.
bool parse_pe_image(byte_view file, pe_image* image, std::string* error);

// The size file bytes holding [rva, rva + size), which must lie within the
// raw data of one section; false otherwise.
bool view_at_rva(byte_view file, const pe_image& image, uint32_t rva, uint32_t size, byte_view* out);

// The bytes from rva to the end of its section's raw data, for reading
// zero-terminated names; false when rva is in no section's raw data.
bool view_from_rva(byte_view file, const pe_image& image, uint32_t rva, byte_view* out);
