#include "ombrix-pack/image/stub_image.h"

#include "ombrix-pack/host/file_io.h"
#include "ombrix-pack/image/image_constants_block.h"
#include "resources/image_constants.h"

namespace {

bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
}

bool is_power_of_two(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The room the packer fills: the last section, named .payload, exactly the
// constants block, all zero, the file ending with its raw data.
bool check_payload_section(const stub_image& stub, std::string* why) {
    const pe_section& last = stub.pe.sections.back();
    if (last.name != OMBRIX_PAYLOAD_SECTION)
        return fail(why, "its last section is not " OMBRIX_PAYLOAD_SECTION ": it was not linked as a stub");
    if (last.virtual_size != image_constants_size() || last.raw_size < last.virtual_size)
        return fail(why, "its " OMBRIX_PAYLOAD_SECTION " section is not the constants block this ombrix-pack "
                         "writes (a kit of another version?)");
    if (uint64_t(last.raw_offset) + last.raw_size != stub.bytes.size())
        return fail(why, "data follows its last section");
    for (uint32_t i = 0; i < last.raw_size; ++i)
        if (stub.bytes[last.raw_offset + i] != 0)
            return fail(why, "its " OMBRIX_PAYLOAD_SECTION " section is filled in: it is a packed executable, "
                             "not a stub");
    return true;
}

}  // namespace

bool read_stub_image(const std::string& path, stub_image* stub, std::string* why) {
    if (!read_whole_file(path, &stub->bytes, why)) return false;
    const byte_view file = {reinterpret_cast<const uint8_t*>(stub->bytes.data()), stub->bytes.size()};
    if (parse_pe_image(file, &stub->pe, why) != pe_parsed) return false;
    const pe_image& pe = stub->pe;
    if (!pe.pe32_plus || pe.machine != pe_machine_x86_64 || (pe.characteristics & pe_characteristic_dll) != 0)
        return fail(why, "it is not a 64-bit Windows executable");
    if (pe.sections.empty()) return fail(why, "it has no sections");
    if (pe.symbol_table != 0) return fail(why, "it keeps a symbol table");
    if (pe.directory_count <= directory_security || pe.directories[directory_resource].size != 0 ||
        pe.directories[directory_security].size != 0)
        return fail(why, "it already has resources or a signature, or no room to name them");
    if (!is_power_of_two(pe.file_alignment) || !is_power_of_two(pe.section_alignment) ||
        pe.file_alignment > pe.section_alignment)
        return fail(why, "its alignments are not powers of two");
    if (pe.section_table + uint64_t(pe.sections.size() + 1) * section_header_size > pe.size_of_headers)
        return fail(why, "its headers have no room for the resource section");
    return check_payload_section(*stub, why);
}

const pe_section& stub_payload_section(const stub_image& stub) { return stub.pe.sections.back(); }
