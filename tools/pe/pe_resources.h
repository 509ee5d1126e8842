// The resource tree of an image flattened to its leaves: one entry per
// (type, name, language) with the data bytes it points to. The packer
// takes a program's icons, version record and manifest through it, the
// inspector reports every leaf.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe/byte_view.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/resource_types.h"

// A resource type or name: a number, or a UTF-16 string kept as UTF-8.
struct resource_key {
    bool is_number;
    uint32_t number;
    std::string text;
};

struct resource_leaf {
    resource_key type;
    resource_key name;
    uint32_t language;
    uint32_t code_page;
    byte_view data;
};

// Appends the leaves in directory order (types, then names, then
// languages, as stored) to *leaves. An image without a resource directory
// gives none. Returns false with a reason in *error when a directory, a name
// string or a data block lies outside the file, the tree is not exactly
// three levels deep, or it has more leaves than any real image would.
bool read_resource_leaves(byte_view file, const pe_image& image, std::vector<resource_leaf>* leaves,
                          std::string* error);
