/*
 * Decides whether an image is a DLL the launcher can call. check_pe_module walks the PE headers,
 * the DLL flag, the export directory and its name table, and stops at the first problem with a
 * reason in *why. It succeeds on the first export name equal to run_code. The _file variants open
 * the path, wrap the descriptor in a byte_source sized by fstat, and close it before returning.
 * read_pe_machine reads only the machine field, so it relies on check_pe_module having vetted the
 * headers.
 */
#include "ombrix-pack/pe_module_check.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t export_directory_size = 40;

bool name_at_is_run_code(const byte_source& s, uint64_t offset) {
    static const char wanted[] = "run_code";  // with its terminator: 9 bytes
    char name[sizeof wanted];
    if (offset > s.size || s.size - offset < sizeof name) return false;
    if (!s.read(s.context, offset, name, sizeof name)) return false;
    // Nine bytes, terminator included, are compared, so a longer name such as run_code2 does not
    // match.
    return memcmp(name, wanted, sizeof name) == 0;
}

}  // namespace

pe_check_result check_pe_module(const byte_source& s, std::string* why) {
    pe_headers headers;
    switch (read_pe_headers(s, &headers, why)) {
        case pe_headers_ok: break;
        case pe_headers_not_pe: return pe_not_pe;
        case pe_headers_malformed: return pe_malformed;
    }
    if ((headers.characteristics & pe_characteristic_dll) == 0) {
        *why = "it is a PE image but not a DLL";
        return pe_not_dll;
    }
    uint32_t export_rva = 0, export_size = 0;
    if (!read_pe_directories(s, &headers, why) || !read_pe_directory(s, headers, 0, &export_rva, &export_size, why))
        return pe_malformed;
    if (export_rva == 0 || export_size == 0) {
        *why = "it exports nothing, so no run_code";
        return pe_no_run_code;
    }
    uint64_t export_directory;
    uint32_t name_count, names_rva;
    if (!rva_to_offset(s, headers, export_rva, &export_directory) ||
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
    // Dividing rather than multiplying name_count by 4 keeps the bound from overflowing: the whole
    // table of 4-byte RVAs must fit before the file ends.
    if (!rva_to_offset(s, headers, names_rva, &names) || (s.size - names) / 4 < name_count) {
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
        // A name whose RVA maps to no file bytes is skipped rather than rejected, and the search
        // goes on.
        if (rva_to_offset(s, headers, name_rva, &name_offset) && name_at_is_run_code(s, name_offset)) return pe_ok;
    }
    *why = "it has no export named run_code";
    return pe_no_run_code;
}

pe_check_result check_pe_module_file(const char* path, std::string* why) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        *why = std::string("cannot read it: ") + strerror(errno);
        if (fd >= 0) close(fd);
        return pe_malformed;
    }
    // The source reads through a pointer to the local fd, so it is usable only until that fd is
    // closed.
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
