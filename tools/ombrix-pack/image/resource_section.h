// The resource section (.rsrc) the packer writes into every image: the
// three-level directory of types, ids and languages, the data entries and
// the data, laid out as the linker lays out the resource compiler's output.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/image/ico_file.h"
#include "tools/pe/resource_types.h"

struct resource_entry {
    uint16_t type;
    uint16_t id;
    uint16_t language;
    std::string data;
};

// An image's resources, all language neutral: RT_ICON 1..n, the splash
// picture as RT_RCDATA 1 when splash is not empty
// (resources/splash_picture.h), RT_GROUP_ICON 1 from icons (none when icons
// holds no image: a program without an icon), RT_VERSION 1,
// and RT_MANIFEST 1 (which makes the loader apply the manifest to the
// process), in directory order.
std::vector<resource_entry> image_resources(const icon_resources& icons, const std::string& splash,
                                            const std::string& version, const std::string& manifest);

// Needs entries ordered by type, then id, then language, no two alike. The
// section's bytes for a section placed at rva: directories first (the
// types, each followed by its ids' language directories), then the data
// entries, then the data, each piece 8-aligned; the length is a multiple
// of 8.
std::string resource_section(const std::vector<resource_entry>& entries, uint32_t rva);
