/*
 * Turns a file that already holds the payload into a complete executable from a stub. finish_image
 * builds the constants block and the resource section, checks the payload against
 * image_payload_room, and computes the layout. It then writes the patched headers, the constants
 * block, and the zero gap with .rsrc after the payload. Last, it reads the whole file back to
 * compute and store the PE checksum. The resource section is built twice: once to learn its size,
 * then again at its final address.
 */
#include "ombrix-pack/image/image_writer.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/le_bytes.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/report.h"
#include "tools/pe/pe_checksum.h"

namespace {

const uint32_t resource_section_flags = section_initialized_data | section_readable | section_writable;
// The checksum pass reads through a 1 MiB buffer, so a file of any size is summed without holding
// it whole.
const size_t io_piece = 1 << 20;

// Where the sections after the stub's own end up.
struct image_layout {
    // Covers the constants block and the payload exactly; the raw size below is this rounded up to
    // the file alignment.
    uint32_t payload_virtual_size;
    uint32_t payload_raw_size;
    uint32_t resources_address;
    uint32_t resources_offset;
    uint32_t resources_raw_size;
    uint32_t size_of_image;
};

image_layout lay_out(const stub_image& stub, uint64_t payload_length, size_t resources_size) {
    const pe_image& pe = stub.pe;
    const pe_section& payload = stub_payload_section(stub);
    image_layout layout;
    // These 32-bit casts hold because finish_image checks the payload against image_payload_room
    // first, which keeps every sum below 2^31.
    layout.payload_virtual_size = static_cast<uint32_t>(image_constants_size() + payload_length);
    layout.payload_raw_size = static_cast<uint32_t>(align_up(layout.payload_virtual_size, pe.file_alignment));
    // Resources start at the next section-aligned address after .payload. With .payload at 0x5000,
    // 0x3100 bytes in it and alignment 0x1000, they start at 0x9000.
    layout.resources_address =
        static_cast<uint32_t>(align_up(uint64_t(payload.virtual_address) + layout.payload_virtual_size,
                                       pe.section_alignment));
    // In the file, .rsrc follows .payload's raw bytes directly, since that raw size is already
    // file-aligned.
    layout.resources_offset = payload.raw_offset + layout.payload_raw_size;
    layout.resources_raw_size = static_cast<uint32_t>(align_up(resources_size, pe.file_alignment));
    // Measured to .rsrc's unaligned end, then rounded up to the section alignment.
    layout.size_of_image =
        static_cast<uint32_t>(align_up(uint64_t(layout.resources_address) + resources_size, pe.section_alignment));
    return layout;
}

void put_section_header(std::string* head, uint64_t at, const char* name, uint32_t virtual_size, uint32_t address,
                        uint32_t raw_size, uint32_t raw_offset, uint32_t flags) {
    // The header is zeroed first, so unused fields and the rest of the 8-byte name field stay
    // zero; the name is copied without a terminator.
    memset(&(*head)[at], 0, section_header_size);
    memcpy(&(*head)[at + section_name_field], name, strlen(name));
    put_le(head, at + section_virtual_size, virtual_size, 4);
    put_le(head, at + section_virtual_address, address, 4);
    put_le(head, at + section_raw_size, raw_size, 4);
    put_le(head, at + section_raw_offset, raw_offset, 4);
    put_le(head, at + section_characteristics, flags, 4);
}

// The stub's bytes before its .payload section, with the headers patched.
std::string image_head(const stub_image& stub, const image_layout& layout, size_t resources_size) {
    const pe_image& pe = stub.pe;
    const pe_section& payload = stub_payload_section(stub);
    const size_t count = pe.sections.size();
    // The stub's last section header is patched as .payload's, and .rsrc goes into the slot after
    // it. This relies on .payload being the stub's last section.
    std::string head = stub.bytes.substr(0, payload.raw_offset);
    // The section count lies in the COFF header, which ends where the optional header begins.
    put_le(&head, pe.optional_header - coff_header_size + coff_section_count, count + 1, 2);
    const uint64_t payload_header = pe.section_table + (count - 1) * section_header_size;
    put_le(&head, payload_header + section_virtual_size, layout.payload_virtual_size, 4);
    put_le(&head, payload_header + section_raw_size, layout.payload_raw_size, 4);
    put_section_header(&head, pe.section_table + count * section_header_size, ".rsrc",
                       static_cast<uint32_t>(resources_size), layout.resources_address, layout.resources_raw_size,
                       layout.resources_offset, resource_section_flags);
    // Recomputed from .rsrc's raw size, the raw sizes of the stub's other initialized-data
    // sections, and .payload's new raw size when it is flagged as such.
    uint64_t initialized = layout.resources_raw_size;
    for (size_t i = 0; i + 1 < count; ++i)
        if (pe.sections[i].characteristics & section_initialized_data) initialized += pe.sections[i].raw_size;
    if (payload.characteristics & section_initialized_data) initialized += layout.payload_raw_size;
    put_le(&head, pe.optional_header + optional_size_of_initialized_data, initialized, 4);
    put_le(&head, pe.optional_header + optional_size_of_image, layout.size_of_image, 4);
    // Zeroed here; write_checksum fills it in once every other byte is on disk.
    put_le(&head, pe.optional_header + optional_checksum, 0, 4);
    // The resource entry of the data directory gets .rsrc's address and its unaligned size.
    const uint64_t resource_directory = pe.directories_at + directory_entry_size * directory_resource;
    put_le(&head, resource_directory + directory_entry_address, layout.resources_address, 4);
    put_le(&head, resource_directory + directory_entry_size_field, resources_size, 4);
    return head;
}

bool write_or_report(int fd, uint64_t offset, const std::string& bytes) {
    if (write_at(fd, offset, bytes.data(), bytes.size())) return true;
    report_error("cannot write the output: %s", strerror(errno));
    return false;
}

// The file read back whole, the checksum field taken as zero.
bool write_checksum(int fd, const stub_image& stub, uint64_t file_size) {
    // The checksum field's four bytes are zeroed in each piece read back, whatever the file holds
    // there, so the sum treats them as zero.
    const uint64_t field = stub.pe.optional_header + optional_checksum;
    std::string piece(io_piece, '\0');
    pe_checksum checksum;
    for (uint64_t at = 0; at < file_size; at += piece.size()) {
        // The last piece is shorter: n is whatever remains of file_size.
        const size_t n = static_cast<size_t>(file_size - at < piece.size() ? file_size - at : piece.size());
        if (!read_at(fd, at, &piece[0], n)) {
            report_error("cannot read the output back: %s", strerror(errno));
            return false;
        }
        // Only the field's bytes that fall in this piece are zeroed, so a field split across two
        // pieces is zeroed in both.
        for (uint64_t i = field; i < field + 4; ++i)
            if (i >= at && i < at + n) piece[i - at] = 0;
        checksum_add(&checksum, reinterpret_cast<const unsigned char*>(piece.data()), n);
    }
    std::string value;
    append_le(&value, checksum_value(checksum), 4);
    return write_or_report(fd, field, value);
}

}  // namespace

uint64_t image_payload_offset(const stub_image& stub) {
    // Just past the constants block at the start of .payload's raw data.
    return stub_payload_section(stub).raw_offset + image_constants_size();
}

uint64_t image_payload_room(const stub_image& stub, size_t resources_size) {
    const uint64_t alignment = stub.pe.section_alignment;
    const uint64_t before = uint64_t(stub_payload_section(stub).virtual_address) + image_constants_size();
    // Keeps one alignment unit for rounding .payload's end up, plus the aligned resources; the
    // payload gets what is left below the limit, or 0. With before at 0x6000 and 0x2800 bytes of
    // resources at alignment 0x1000, that is 2^31 - 0xA000.
    const uint64_t after = alignment + align_up(resources_size, alignment);
    return before + after >= image_size_limit ? 0 : image_size_limit - after - before;
}

bool finish_image(int fd, const stub_image& stub, const image_constants& constants,
                  const std::vector<resource_entry>& resources) {
    std::string block, why;
    if (!image_constants_bytes(constants, &block, &why)) {
        report_error("cannot write the image's constants: %s", why.c_str());
        return false;
    }
    const pe_section& payload = stub_payload_section(stub);
    const uint64_t payload_end = image_payload_offset(stub) + constants.payload_length;
    // Built at address 0 only to learn its size for the room check and the layout. It is rebuilt
    // below at the address the layout assigns.
    std::string resource_bytes = resource_section(resources, 0);
    if (constants.payload_length > image_payload_room(stub, resource_bytes.size())) {
        report_error("the payload of %llu bytes does not fit an image",
                     static_cast<unsigned long long>(constants.payload_length));
        return false;
    }
    const image_layout layout = lay_out(stub, constants.payload_length, resource_bytes.size());
    resource_bytes = resource_section(resources, layout.resources_address);
    // Zeros from the payload's end to .rsrc's file offset, then the resources, then zeros up to
    // .rsrc's aligned raw size, all written in one piece.
    std::string after_payload(layout.resources_offset - payload_end, '\0');
    after_payload += resource_bytes;
    after_payload.resize(after_payload.size() + (layout.resources_raw_size - resource_bytes.size()), '\0');
    // The writes run in order and stop at the first failure. The checksum comes last because it
    // covers every byte written before it, up to .rsrc's raw end.
    return write_or_report(fd, 0, image_head(stub, layout, resource_bytes.size())) &&
           write_or_report(fd, payload.raw_offset, block) && write_or_report(fd, payload_end, after_payload) &&
           write_checksum(fd, stub, uint64_t(layout.resources_offset) + layout.resources_raw_size);
}
