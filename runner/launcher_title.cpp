// The runner's reports take the title of the launcher whose process runs
// it: the product_name constant at its row's place in the launcher image's
// constants block, which opens that image's .payload section
// (resources/image_constants.h, resources/stub_data.S).
#include <stddef.h>
#include <string.h>
#include <windows.h>

#include "base/pe_format.h"
#include "base/report_title.h"
#include "resources/image_constants.h"

static uint32_t read_u32(const unsigned char* at) {
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

static uint16_t read_u16(const unsigned char* at) {
    uint16_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

// The constants block as a structure of its rows, for their offsets.
#define OMBRIX_ROW_MEMBER(name, kind, count) unsigned char name[OMBRIX_CONSTANT_BYTES(kind, count)];
struct constants_block {
    OMBRIX_IMAGE_CONSTANTS(OMBRIX_ROW_MEMBER)
};
#undef OMBRIX_ROW_MEMBER

// The loaded image's .payload section, or null should it have none (the
// runner loaded by something other than a launcher).
static const unsigned char* launcher_constants() {
    const unsigned char* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    if (image == nullptr) return nullptr;
    const unsigned char* coff = image + read_u32(image + dos_pe_pointer) + pe_signature_size;
    const unsigned char* section = coff + coff_header_size + read_u16(coff + coff_optional_size);
    const uint16_t count = read_u16(coff + coff_section_count);
    for (uint16_t i = 0; i < count; ++i, section += section_header_size) {
        if (strncmp(reinterpret_cast<const char*>(section + section_name_field), OMBRIX_PAYLOAD_SECTION,
                    section_name_size) == 0)
            return image + read_u32(section + section_virtual_address);
    }
    return nullptr;
}

const unit16* report_title() {
    const unsigned char* constants = launcher_constants();
    return constants != nullptr ? reinterpret_cast<const unit16*>(constants + offsetof(constants_block, product_name)) : U16("");
}
