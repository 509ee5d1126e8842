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

// The layout number a stub's block ends with (resources/image_constants.h):
// its section's last 8 bytes, whatever its size; zeros in a kit from before
// layouts were numbered. False when the section is too short to hold one.
bool stub_layout(const stub_image& stub, const pe_section& last, uint64_t* layout) {
    if (last.virtual_size < 8 || last.raw_size < last.virtual_size ||
        uint64_t(last.raw_offset) + last.virtual_size > stub.bytes.size())
        return false;
    const size_t at = last.raw_offset + last.virtual_size - 8;
    *layout = 0;
    for (int i = 7; i >= 0; --i) *layout = (*layout << 8) | static_cast<unsigned char>(stub.bytes[at + i]);
    return true;
}

// The block another layout's stub holds, named by both layout numbers.
bool fail_layout(std::string* why, uint64_t layout, const char* also) {
    *why = "its constants block is of layout " + std::to_string(layout) + ", and this ombrix-pack writes layout " +
           std::to_string(OMBRIX_CONSTANTS_LAYOUT) + ": the kit belongs to another version of ombrix-onefile" + also;
    return false;
}

// The room the packer fills: the last section, named .payload, exactly the
// constants block, all zero but its layout number, which is this packer's,
// the file ending with its raw data.
bool check_payload_section(const stub_image& stub, std::string* why) {
    const pe_section& last = stub.pe.sections.back();
    if (last.name != OMBRIX_PAYLOAD_SECTION)
        return fail(why, "its last section is not " OMBRIX_PAYLOAD_SECTION ": it was not linked as a stub");
    uint64_t layout = 0;
    bool has_layout = stub_layout(stub, last, &layout);
    if (last.virtual_size != image_constants_size() || last.raw_size < last.virtual_size) {
        // Another size: a kit of another layout, whose block ends with its
        // number too, or no stub at all (a packed executable's section
        // ends with its payload).
        if (has_layout && layout != OMBRIX_CONSTANTS_LAYOUT) return fail_layout(why, layout, " (or it is no stub)");
        return fail(why, "its " OMBRIX_PAYLOAD_SECTION " section is not the constants block this ombrix-pack "
                         "writes (a kit of another version?)");
    }
    if (layout != OMBRIX_CONSTANTS_LAYOUT) return fail_layout(why, layout, "");
    if (uint64_t(last.raw_offset) + last.raw_size != stub.bytes.size())
        return fail(why, "data follows its last section");
    const uint64_t layout_at = image_constants_layout_at();
    for (uint32_t i = 0; i < last.raw_size; ++i)
        if (stub.bytes[last.raw_offset + i] != 0 && (i < layout_at || i >= layout_at + 8))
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
