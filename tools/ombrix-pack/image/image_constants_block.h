// The constants block at the start of an image's .payload section: every
// row of resources/image_constants.h, in order, each in its room, and the
// block's layout number in its last 8 bytes; the payload follows it.
#pragma once
#include <stdint.h>

#include <string>

#include "ombrix-pack/image/image_texts.h"

// One member per row of OMBRIX_IMAGE_CONSTANTS, of the same name.
struct image_constants {
    uint64_t payload_length = 0;
    uint64_t payload_entry_count = 0;
    uint64_t payload_content_bytes = 0;
    uint64_t extraction_cached = 0;
    std::u16string company_name;
    std::u16string product_name;
    std::u16string version_text;
    std::u16string file_version_text;
    std::u16string product_version_text;
    std::u16string extraction_template;
    std::u16string payload_identity;
    std::u16string application_module_name;
};

// Bytes from the section's start to payload_bytes.
uint64_t image_constants_size();

// Where in the block its layout number lies: its last 8 bytes.
uint64_t image_constants_layout_at();

// The constants of an image with these texts and this way of unpacking,
// around a payload of payload_length bytes. Only a cached launcher reads
// the payload summary; the default mode's image carries an empty one, so a
// payload gives the same image however it was given.
image_constants constants_of(const image_texts& texts, const image_extraction& extraction, uint64_t payload_length);

// The block of image_constants_size() bytes, OMBRIX_CONSTANTS_LAYOUT at its
// end. False, with *why naming the constant, when a text does not fit its
// room with its terminator.
bool image_constants_bytes(const image_constants& constants, std::string* block, std::string* why);
