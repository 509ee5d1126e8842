// Where the fields of a PE image lie, named once for the tools' reader
// (tools/pe/), the packer's writer (tools/ombrix-pack/image/), the
// inspector's resource reader (tools/pe-inspect/) and the launcher's reader
// of a module's imports (process/module_imports.h): every offset from the
// start of its own structure, in bytes, as the PE/COFF format fixes it.
#pragma once
#include <stdint.h>

// The DOS header's pointer to the "PE\0\0" signature; the COFF file header
// follows the signature.
constexpr uint32_t dos_pe_pointer = 0x3C;
constexpr uint32_t pe_signature_size = 4;

// The COFF file header.
enum coff_header_field {
    coff_machine = 0,
    coff_section_count = 2,
    coff_symbol_table = 8,
    coff_symbol_count = 12,
    coff_optional_size = 16,
    coff_characteristics = 18,
};
constexpr uint32_t coff_header_size = 20;
constexpr uint32_t coff_symbol_size = 18;

// The optional header, from its start; the same in PE32 and PE32+ from
// the initialized data's size to the DLL characteristics.
enum optional_header_field {
    optional_magic = 0,
    optional_size_of_initialized_data = 8,
    optional_section_alignment = 32,
    optional_file_alignment = 36,
    optional_major_os_version = 40,
    optional_minor_os_version = 42,
    optional_major_subsystem_version = 48,
    optional_minor_subsystem_version = 50,
    optional_size_of_image = 56,
    optional_size_of_headers = 60,
    optional_checksum = 64,
    optional_subsystem = 68,
    optional_dll_characteristics = 70,
};

// The optional header's two formats, by its magic, and where in each the
// count of data directories and the directories themselves lie.
constexpr uint16_t optional_magic_pe32 = 0x10B;
constexpr uint16_t optional_magic_pe32_plus = 0x20B;
constexpr uint32_t optional_directory_count_pe32 = 92;
constexpr uint32_t optional_directory_count_pe32_plus = 108;
constexpr uint32_t optional_directories_pe32 = 96;
constexpr uint32_t optional_directories_pe32_plus = 112;

// The data directories: one entry of an address and a size per slot, from
// the directories' start.
constexpr uint32_t directory_export = 0;
constexpr uint32_t directory_import = 1;
constexpr uint32_t directory_resource = 2;
constexpr uint32_t directory_security = 4;
constexpr uint32_t directory_slots = 16;
constexpr uint32_t directory_entry_size = 8;
constexpr uint32_t directory_entry_address = 0;
constexpr uint32_t directory_entry_size_field = 4;

// The export directory: a table of exported addresses, and the exported
// names with, for each, its index into that table.
enum export_directory_field {
    export_function_count = 20,
    export_name_count = 24,
    export_functions = 28,  // RVA of the address table, 4 bytes an entry
    export_names = 32,      // RVA of the name pointers, 4 bytes each
    export_name_ordinals = 36,  // RVA of the names' indexes, 2 bytes each
};
constexpr uint32_t export_directory_size = 40;
// An import descriptor of the import directory, one per imported DLL; an
// all-zero one ends the table.
constexpr uint32_t import_descriptor_size = 20;
constexpr uint32_t import_descriptor_lookup = 0;
constexpr uint32_t import_descriptor_name = 12;
constexpr uint32_t import_descriptor_first_thunk = 16;

// A section header of the section table.
enum section_header_field {
    section_name_field = 0,
    section_virtual_size = 8,
    section_virtual_address = 12,
    section_raw_size = 16,
    section_raw_offset = 20,
    section_characteristics = 36,
};
constexpr uint32_t section_header_size = 40;
constexpr uint32_t section_name_size = 8;

// The resource section's tree: each directory a header, then its entries
// (the named ones first), each an id or name and the offset of a
// subdirectory (subdirectory bit set) or of a data entry; offsets count
// from the tree's root.
constexpr uint32_t resource_directory_size = 16;
constexpr uint32_t resource_directory_named_count = 12;
constexpr uint32_t resource_directory_numbered_count = 14;
constexpr uint32_t resource_entry_size = 8;
constexpr uint32_t resource_entry_id = 0;
constexpr uint32_t resource_entry_target = 4;
constexpr uint32_t resource_subdirectory_bit = 0x80000000u;
// A data entry: the data's RVA, its size, its code page, a reserved field.
constexpr uint32_t resource_data_entry_size = 16;
constexpr uint32_t resource_data_address = 0;
constexpr uint32_t resource_data_size = 4;
constexpr uint32_t resource_data_code_page = 8;
