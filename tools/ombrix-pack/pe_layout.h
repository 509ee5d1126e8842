// Bounds-checked reading of a PE image's headers, shared by the module check
// (exports) and the import reader: whatever the bytes, every read stays
// inside the source and every step yields a result.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

// Random access to the bytes of a file or of a buffer. read returns false
// unless all n bytes at offset were copied.
struct byte_source {
    bool (*read)(void* context, uint64_t offset, void* destination, size_t n);
    void* context;
    uint64_t size;
};

// A source over an open file descriptor (context: a pointer to the fd).
bool read_from_fd(void* context, uint64_t offset, void* destination, size_t n);

bool read_u16(const byte_source& s, uint64_t offset, uint16_t* value);
bool read_u32(const byte_source& s, uint64_t offset, uint32_t* value);

// The file header characteristic of a DLL.
enum { pe_characteristic_dll = 0x2000 };

struct pe_headers {
    uint16_t machine;
    uint16_t section_count;
    uint16_t optional_size;
    uint16_t characteristics;
    uint64_t optional_header;  // file offset of the optional header
    uint64_t sections;         // file offset of the first section header
    // Filled by read_pe_directories:
    uint32_t directories_at;   // offset of the data directories in the optional header
    uint32_t directory_count;
};

enum pe_headers_result { pe_headers_ok, pe_headers_not_pe, pe_headers_malformed };

// The MZ header, the PE signature and the file header. On failure *why says
// in words what is missing ("it has no PE signature").
pe_headers_result read_pe_headers(const byte_source& s, pe_headers* headers, std::string* why);

// The optional header's format (PE32 or PE32+) and its directory count;
// false, with *why, when it is missing, unknown or cut short.
bool read_pe_directories(const byte_source& s, pe_headers* headers, std::string* why);

// Data directory index (0 exports, 1 imports, ...): its RVA and size, both 0
// when the image has fewer directories. False, with *why, when the
// directory lies beyond the optional header or the file.
bool read_pe_directory(const byte_source& s, const pe_headers& headers, uint32_t index, uint32_t* rva,
                       uint32_t* size, std::string* why);

// Maps an RVA to the file offset holding it, through the section whose
// file-backed bytes contain it; false for RVAs no section stores in the file.
bool rva_to_offset(const byte_source& s, const pe_headers& headers, uint32_t rva, uint64_t* offset);
