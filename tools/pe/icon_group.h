// The entries of an RT_GROUP_ICON directory: the icon group a program
// carries names its RT_ICON images by id. The packer takes a program's
// icons through it, the inspector reports them.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe/byte_view.h"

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
