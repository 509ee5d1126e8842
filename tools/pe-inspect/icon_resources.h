// What an RT_ICON image is, and the entries of an RT_GROUP_ICON directory.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe/byte_view.h"

// "png WxH" for a PNG, "dib WxH B-bit" for a bitmap (the height halved, as
// it covers the AND mask too), "unknown" for anything else, judged from
// the image's own header.
std::string describe_icon_image(byte_view data);

struct icon_group_entry {
    uint32_t width;   // 256 where the byte says 0
    uint32_t height;
    uint16_t bit_count;
    uint32_t bytes;
    uint16_t icon_id;
};

// Parses data, the bytes of one RT_GROUP_ICON resource. Returns false with
// a reason in *error when the header is not an icon directory or its
// entries run past the data.
bool parse_icon_group(byte_view data, std::vector<icon_group_entry>* entries, std::string* error);
