/*
 * Reads PE headers through a byte_source, which is a read callback plus a size. read_pe_headers
 * must run first: it fills the file header fields and offsets and zeroes the directory fields.
 * read_pe_directories then sets those fields from the optional header's magic, and
 * read_pe_directory and rva_to_offset use the filled headers. Every field read goes through
 * read_u16 or read_u32, which check the range before reading.
 */
#include "ombrix-pack/pe_layout.h"

#include <errno.h>
#include <unistd.h>

namespace {

const uint16_t optional_magic_pe32 = 0x10B;
const uint16_t optional_magic_pe32_plus = 0x20B;
const size_t section_header_size = 40;

}  // namespace

bool read_from_fd(void* context, uint64_t offset, void* destination, size_t n) {
    const int fd = *static_cast<int*>(context);
    unsigned char* out = static_cast<unsigned char*>(destination);
    while (n > 0) {
        // pread may return fewer bytes than asked. The loop carries on from where it stopped and
        // retries after a signal, and it treats zero (end of file) or an error as failure.
        ssize_t got = pread(fd, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool read_u16(const byte_source& s, uint64_t offset, uint16_t* value) {
    unsigned char b[2];
    // Testing offset > size first keeps size - offset from wrapping around.
    if (offset > s.size || s.size - offset < 2 || !s.read(s.context, offset, b, 2)) return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool read_u32(const byte_source& s, uint64_t offset, uint32_t* value) {
    unsigned char b[4];
    if (offset > s.size || s.size - offset < 4 || !s.read(s.context, offset, b, 4)) return false;
    *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

pe_headers_result read_pe_headers(const byte_source& s, pe_headers* headers, std::string* why) {
    uint16_t mz;
    uint32_t pe_offset, signature;
    if (!read_u16(s, 0, &mz) || mz != 0x5A4D) {
        *why = "it does not start with an MZ header";
        return pe_headers_not_pe;
    }
    if (!read_u32(s, 0x3C, &pe_offset) || !read_u32(s, pe_offset, &signature) || signature != 0x00004550) {
        *why = "it has no PE signature";
        return pe_headers_not_pe;
    }
    const uint64_t file_header = uint64_t(pe_offset) + 4;
    // Machine, section count, optional header size and characteristics sit at bytes 0, 2, 16 and
    // 18 of the 20-byte file header.
    if (!read_u16(s, file_header, &headers->machine) || !read_u16(s, file_header + 2, &headers->section_count) ||
        !read_u16(s, file_header + 16, &headers->optional_size) ||
        !read_u16(s, file_header + 18, &headers->characteristics)) {
        *why = "its PE file header is cut short";
        return pe_headers_malformed;
    }
    headers->optional_header = file_header + 20;
    headers->sections = headers->optional_header + headers->optional_size;
    // Zeroed so that read_pe_directory called before read_pe_directories sees a count of zero and
    // reports every directory as absent.
    headers->directories_at = 0;
    headers->directory_count = 0;
    return pe_headers_ok;
}

bool read_pe_directories(const byte_source& s, pe_headers* headers, std::string* why) {
    uint16_t magic;
    if (headers->optional_size < 2 || !read_u16(s, headers->optional_header, &magic)) {
        *why = "its PE optional header is missing";
        return false;
    }
    if (magic == optional_magic_pe32) {
        headers->directories_at = 96;
    } else if (magic == optional_magic_pe32_plus) {
        headers->directories_at = 112;
    } else {
        *why = "its PE optional header has an unknown format";
        return false;
    }
    if (headers->optional_size < headers->directories_at ||
        !read_u32(s, headers->optional_header + headers->directories_at - 4, &headers->directory_count)) {
        *why = "its PE optional header is cut short";
        return false;
    }
    return true;
}

bool read_pe_directory(const byte_source& s, const pe_headers& headers, uint32_t index, uint32_t* rva,
                       uint32_t* size, std::string* why) {
    *rva = 0;
    *size = 0;
    const uint64_t at = uint64_t(headers.directories_at) + uint64_t(index) * 8;
    // A directory past the count, or past the optional header's declared size, is treated as
    // absent rather than as an error: both outputs stay 0 and the result is true.
    if (index >= headers.directory_count || uint64_t(headers.optional_size) < at + 8) return true;
    if (!read_u32(s, headers.optional_header + at, rva) || !read_u32(s, headers.optional_header + at + 4, size)) {
        *why = "its data directories are cut short";
        return false;
    }
    return true;
}

bool rva_to_offset(const byte_source& s, const pe_headers& headers, uint32_t rva, uint64_t* offset) {
    for (uint16_t i = 0; i < headers.section_count; ++i) {
        uint64_t header = headers.sections + uint64_t(i) * section_header_size;
        uint32_t virtual_size, virtual_address, raw_size, raw_pointer;
        if (!read_u32(s, header + 8, &virtual_size) || !read_u32(s, header + 12, &virtual_address) ||
            !read_u32(s, header + 16, &raw_size) || !read_u32(s, header + 20, &raw_pointer))
            return false;
        // A virtual size of 0 falls back to the raw size as the section's extent. For example, a
        // section at RVA 0x1000 with raw data at 0x400 maps RVA 0x1010 to offset 0x410.
        uint32_t span = virtual_size != 0 ? virtual_size : raw_size;
        if (rva < virtual_address || rva - virtual_address >= span) continue;
        uint32_t delta = rva - virtual_address;
        if (delta >= raw_size) return false;  // in memory only: zero-filled
        *offset = uint64_t(raw_pointer) + delta;
        return *offset < s.size;
    }
    return false;
}
