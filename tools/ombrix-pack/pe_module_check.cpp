#include "ombrix-pack/pe_module_check.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uint16_t image_file_dll = 0x2000;
const uint16_t optional_magic_pe32 = 0x10B;
const uint16_t optional_magic_pe32_plus = 0x20B;
const size_t section_header_size = 40;
const size_t export_directory_size = 40;

bool read_u16(const byte_source& s, uint64_t offset, uint16_t* value) {
    unsigned char b[2];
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

struct section_table {
    uint64_t offset;  // of the first section header
    uint16_t count;
};

// Maps an RVA to the file offset holding it, through the section whose
// file-backed bytes contain it; false for RVAs no section stores in the file.
bool rva_to_offset(const byte_source& s, const section_table& sections, uint32_t rva, uint64_t* offset) {
    for (uint16_t i = 0; i < sections.count; ++i) {
        uint64_t header = sections.offset + uint64_t(i) * section_header_size;
        uint32_t virtual_size, virtual_address, raw_size, raw_pointer;
        if (!read_u32(s, header + 8, &virtual_size) || !read_u32(s, header + 12, &virtual_address) ||
            !read_u32(s, header + 16, &raw_size) || !read_u32(s, header + 20, &raw_pointer))
            return false;
        uint32_t span = virtual_size != 0 ? virtual_size : raw_size;
        if (rva < virtual_address || rva - virtual_address >= span) continue;
        uint32_t delta = rva - virtual_address;
        if (delta >= raw_size) return false;  // in memory only: zero-filled
        *offset = uint64_t(raw_pointer) + delta;
        return *offset < s.size;
    }
    return false;
}

bool name_at_is_run_code(const byte_source& s, uint64_t offset) {
    static const char wanted[] = "run_code";  // with its terminator: 9 bytes
    char name[sizeof wanted];
    if (offset > s.size || s.size - offset < sizeof name) return false;
    if (!s.read(s.context, offset, name, sizeof name)) return false;
    return memcmp(name, wanted, sizeof name) == 0;
}

}  // namespace

pe_check_result check_pe_module(const byte_source& s, std::string* why) {
    uint16_t mz;
    uint32_t pe_offset, signature;
    if (!read_u16(s, 0, &mz) || mz != 0x5A4D) {
        *why = "it does not start with an MZ header";
        return pe_not_pe;
    }
    if (!read_u32(s, 0x3C, &pe_offset) || !read_u32(s, pe_offset, &signature) || signature != 0x00004550) {
        *why = "it has no PE signature";
        return pe_not_pe;
    }
    const uint64_t file_header = uint64_t(pe_offset) + 4;
    uint16_t section_count, optional_size, characteristics, magic;
    if (!read_u16(s, file_header + 2, &section_count) || !read_u16(s, file_header + 16, &optional_size) ||
        !read_u16(s, file_header + 18, &characteristics)) {
        *why = "its PE file header is cut short";
        return pe_malformed;
    }
    if ((characteristics & image_file_dll) == 0) {
        *why = "it is a PE image but not a DLL";
        return pe_not_dll;
    }
    const uint64_t optional_header = file_header + 20;
    if (optional_size < 2 || !read_u16(s, optional_header, &magic)) {
        *why = "its PE optional header is missing";
        return pe_malformed;
    }
    uint32_t directories_at;
    if (magic == optional_magic_pe32) {
        directories_at = 96;
    } else if (magic == optional_magic_pe32_plus) {
        directories_at = 112;
    } else {
        *why = "its PE optional header has an unknown format";
        return pe_malformed;
    }
    uint32_t directory_count, export_rva = 0, export_size = 0;
    if (optional_size < directories_at || !read_u32(s, optional_header + directories_at - 4, &directory_count)) {
        *why = "its PE optional header is cut short";
        return pe_malformed;
    }
    if (directory_count >= 1 && optional_size >= directories_at + 8 &&
        (!read_u32(s, optional_header + directories_at, &export_rva) ||
         !read_u32(s, optional_header + directories_at + 4, &export_size))) {
        *why = "its data directories are cut short";
        return pe_malformed;
    }
    if (export_rva == 0 || export_size == 0) {
        *why = "it exports nothing, so no run_code";
        return pe_no_run_code;
    }
    const section_table sections = {optional_header + optional_size, section_count};
    uint64_t export_directory;
    uint32_t name_count, names_rva;
    if (!rva_to_offset(s, sections, export_rva, &export_directory) ||
        s.size - export_directory < export_directory_size || !read_u32(s, export_directory + 24, &name_count) ||
        !read_u32(s, export_directory + 32, &names_rva)) {
        *why = "its export directory lies outside the file";
        return pe_malformed;
    }
    if (name_count == 0) {
        *why = "it exports no names, so no run_code";
        return pe_no_run_code;
    }
    uint64_t names;
    if (!rva_to_offset(s, sections, names_rva, &names) || (s.size - names) / 4 < name_count) {
        *why = "its export name table lies outside the file";
        return pe_malformed;
    }
    for (uint32_t i = 0; i < name_count; ++i) {
        uint32_t name_rva;
        uint64_t name_offset;
        if (!read_u32(s, names + uint64_t(i) * 4, &name_rva)) {
            *why = "its export name table lies outside the file";
            return pe_malformed;
        }
        if (rva_to_offset(s, sections, name_rva, &name_offset) && name_at_is_run_code(s, name_offset)) return pe_ok;
    }
    *why = "it has no export named run_code";
    return pe_no_run_code;
}

static bool read_from_fd(void* context, uint64_t offset, void* destination, size_t n) {
    const int fd = *static_cast<int*>(context);
    unsigned char* out = static_cast<unsigned char*>(destination);
    while (n > 0) {
        ssize_t got = pread(fd, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

pe_check_result check_pe_module_file(const char* path, std::string* why) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        *why = std::string("cannot read it: ") + strerror(errno);
        if (fd >= 0) close(fd);
        return pe_malformed;
    }
    byte_source source = {read_from_fd, &fd, static_cast<uint64_t>(info.st_size)};
    pe_check_result result = check_pe_module(source, why);
    close(fd);
    return result;
}

bool read_pe_machine(const byte_source& s, uint16_t* machine) {
    uint32_t pe_offset;
    return read_u32(s, 0x3C, &pe_offset) && read_u16(s, uint64_t(pe_offset) + 4, machine);
}

bool read_pe_machine_file(const char* path, uint16_t* machine, std::string* why) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        *why = std::string("cannot read it: ") + strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    byte_source source = {read_from_fd, &fd, static_cast<uint64_t>(info.st_size)};
    const bool ok = read_pe_machine(source, machine);
    close(fd);
    if (!ok) *why = "its PE file header is cut short";
    return ok;
}
