/*
 * Loads a whole payload file into one malloc'd buffer and checks it before filling in the view.
 * The frame pointer and size point into that same buffer, and the caller frees bytes.
 */
#include "payload_file.h"

#include <stdio.h>
#include <stdlib.h>

#include "payload/archive_format.h"

bool load_payload_file(const char* path, payload_file* payload) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        fprintf(stderr, "error: can't open payload '%s'\n", path);
        return false;
    }
    fseek(file, 0, SEEK_END);
    long long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    // An empty file, or a failed ftell giving -1, allocates nothing and is then reported as
    // unreadable.
    unsigned char* bytes = size > 0 ? static_cast<unsigned char*>(malloc(static_cast<size_t>(size))) : nullptr;
    bool read = bytes != nullptr && fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    fclose(file);
    if (!read) {
        fprintf(stderr, "error: can't read payload '%s'\n", path);
        free(bytes);
        return false;
    }
    if (!payload_has_magic(bytes, size) || !payload_has_trailer(bytes, size)) {
        fprintf(stderr, "error: '%s' is not a payload (magic or trailer wrong)\n", path);
        free(bytes);
        return false;
    }
    payload->bytes = bytes;
    payload->size = static_cast<size_t>(size);
    payload->frame = bytes + payload_magic_size;
    payload->frame_size = static_cast<size_t>(payload_frame_size(payload->size));
    return true;
}
