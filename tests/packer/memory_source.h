// Images in memory for the PE reader tests, with a flag that any read
// beyond the bytes that are there sets.
#pragma once
#include <string.h>

#include <vector>

#include "ombrix-pack/pe_layout.h"

struct memory_image {
    std::vector<unsigned char> bytes;
    bool read_out_of_bounds = false;
};

inline bool read_memory(void* context, uint64_t offset, void* destination, size_t n) {
    memory_image* image = static_cast<memory_image*>(context);
    if (offset > image->bytes.size() || image->bytes.size() - offset < n) {
        image->read_out_of_bounds = true;
        return false;
    }
    memcpy(destination, image->bytes.data() + offset, n);
    return true;
}

inline byte_source source_of(memory_image* image) { return {read_memory, image, image->bytes.size()}; }
