// A stub image of the kit: the launcher linked for one kind, complete but
// for the per-application parts. Its last section, .payload, holds only the
// zeroed room of the image's constants (resources/image_constants.h); the
// packer fills it, lets it grow by the payload and adds the resources.
#pragma once
#include <string>

#include "tools/pe/pe_image.h"

struct stub_image {
    std::string bytes;  // the whole file
    pe_image pe;
};

// Needs the path of a readable file. True when it is a stub this packer
// can write images from: a PE32+ x86-64 executable, unsigned, without
// resources or symbols, whose last section is .payload holding exactly the
// zeroed constants block, ending with this packer's layout number
// (resources/image_constants.h), and whose file ends with that section,
// with room in its headers for one more section. Otherwise *why says what
// is wrong; a stub of another layout, with both layout numbers.
bool read_stub_image(const std::string& path, stub_image* stub, std::string* why);

// The stub's .payload section.
const pe_section& stub_payload_section(const stub_image& stub);
