#include "payload_file.h"

#include <stdio.h>
#include <stdlib.h>

static const unsigned char payload_magic[3] = {0x51, 0x56, 0x5A};
enum { trailer_size = 9 };

bool load_payload_file(const char* path, payload_file* payload) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        fprintf(stderr, "error: can't open payload '%s'\n", path);
        return false;
    }
    fseek(file, 0, SEEK_END);
    long long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    unsigned char* bytes = size > 0 ? static_cast<unsigned char*>(malloc(static_cast<size_t>(size))) : nullptr;
    bool read = bytes != nullptr && fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    fclose(file);
    if (!read) {
        fprintf(stderr, "error: can't read payload '%s'\n", path);
        free(bytes);
        return false;
    }
    unsigned long long recorded = 0;
    if (size >= 3 + trailer_size) {
        for (int i = 7; i >= 0; --i) recorded = (recorded << 8) | bytes[size - 8 + i];
    }
    if (size < 3 + trailer_size || bytes[0] != payload_magic[0] || bytes[1] != payload_magic[1] ||
        bytes[2] != payload_magic[2] || recorded != static_cast<unsigned long long>(size - 8)) {
        fprintf(stderr, "error: '%s' is not a payload (magic or trailer wrong)\n", path);
        free(bytes);
        return false;
    }
    payload->bytes = bytes;
    payload->size = static_cast<size_t>(size);
    payload->frame = bytes + 3;
    payload->frame_size = static_cast<size_t>(size) - 3 - trailer_size;
    return true;
}
