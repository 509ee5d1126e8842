/*
 * Builds the fixed-size constants block written at the start of the .payload section. constants_of
 * fills an image_constants from the texts, the extraction mode and the payload length.
 * image_constants_bytes then lays each row of OMBRIX_IMAGE_CONSTANTS into a zero-filled block
 * through put_number or put_text, chosen by the row's kind. It ends the block with the layout
 * number.
 */
#include "ombrix-pack/image/image_constants_block.h"

#include "ombrix-pack/common/le_bytes.h"
#include "ombrix-pack/common/utf8_text.h"
#include "resources/image_constants.h"

namespace {

// The rows' bytes, then padding, then 8 bytes for the layout number; the static_assert keeps the
// payload after the block aligned.
const uint64_t block_size = OMBRIX_ROWS_BYTES + OMBRIX_LAYOUT_PADDING + 8;
static_assert(block_size % OMBRIX_PAYLOAD_ALIGNMENT == 0, "the block ends at the payload's alignment");

// A number takes 8 little-endian bytes. The unused room, name and why parameters let every row
// kind be called the same way.
bool put_number(std::string* block, size_t* at, uint64_t value, size_t, const char*, std::string*) {
    put_le(block, *at, value, 8);
    *at += 8;
    return true;
}

bool put_text(std::string* block, size_t* at, const std::u16string& text, size_t room, const char* name,
              std::string* why) {
    // The room counts the terminator, so a room of 64 takes at most 63 units. The cursor still
    // moves by the whole room, keeping every later row at its fixed place.
    if (text.size() >= room) {
        *why = std::string(name) + " takes " + std::to_string(text.size()) + " UTF-16 units, more than the " +
               std::to_string(room - 1) + " the image has room for";
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) put_le(block, *at + 2 * i, text[i], 2);
    *at += 2 * room;
    return true;
}

std::u16string utf16_of(const std::string& text) {
    std::u16string units;
    utf8_to_utf16(text, &units);
    return units;
}

}  // namespace

uint64_t image_constants_size() { return block_size; }

uint64_t image_constants_layout_at() { return block_size - 8; }

image_constants constants_of(const image_texts& texts, const image_extraction& extraction, uint64_t payload_length) {
    // Without caching, the summary is replaced by an empty one, so the entry count, identity and
    // module name do not depend on the payload.
    const payload_summary summary = extraction.cached ? extraction.summary : payload_summary();
    const std::u16string version = utf16_of(version_dotted(texts.version));
    image_constants constants;
    constants.payload_length = payload_length;
    constants.payload_entry_count = summary.entry_count;
    // The splash launcher's progress bar measures the bytes it writes
    // against this total, in both modes.
    constants.payload_content_bytes =
        extraction.cached || extraction.shows_progress ? extraction.summary.content_bytes : 0;
    constants.extraction_cached = extraction.cached ? 1 : 0;
    constants.company_name = utf16_of(texts.company);
    constants.product_name = utf16_of(texts.product);
    // The same dotted version fills all three version rows.
    constants.version_text = version;
    constants.file_version_text = version;
    constants.product_version_text = version;
    constants.extraction_template = utf16_of(extraction.folder_template);
    constants.payload_identity = utf16_of(identity_text(summary.identity));
    constants.application_module_name = summary.module_name;
    return constants;
}

bool image_constants_bytes(const image_constants& constants, std::string* block, std::string* why) {
    // Zero-filling first is what terminates each text and fills both the unused room and the
    // padding.
    block->assign(image_constants_size(), '\0');
    size_t at = 0;
// Expands to one put call per row, in list order, advancing at. The first text that does not fit
// stops the block with why set.
#define OMBRIX_PUT(name, kind, count) \
    if (!put_##kind(block, &at, constants.name, count, #name, why)) return false;
    OMBRIX_IMAGE_CONSTANTS(OMBRIX_PUT)
#undef OMBRIX_PUT
    put_le(block, image_constants_layout_at(), OMBRIX_CONSTANTS_LAYOUT, 8);
    return true;
}
