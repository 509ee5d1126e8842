#include "payload/read_payload.h"

#include "base/fatal.h"
#include "payload/archive_name.h"
#include "payload/payload_data.h"
#include "payload/stream_reader.h"

static const unsigned char payload_magic[3] = {0x51, 0x56, 0x5A};
static const char decode_failure[] = "Error, couldn't decode attached data.";

static stream_reader reader;

void open_payload() {
    if (payload_length < sizeof payload_magic) fail_with_message("Error, couldn't find attached data header.");
    for (int i = 0; i < 3; ++i) {
        if (payload_bytes[i] != payload_magic[i]) fail_with_message("Error, couldn't find attached data header.");
    }
    if (!stream_reader_open(&reader, payload_bytes + 3, static_cast<size_t>(payload_length - 3)))
        fail_with_message("Error, couldn't allocate memory.");
}

void read_payload(void* destination, uint64_t n) {
    if (stream_reader_read(&reader, destination, n) != stream_read_ok) fail_with_message(decode_failure);
}

bool read_entry_name(unit16* name) {
    switch (archive_read_name(&reader, name)) {
        case archive_name_entry: return true;
        case archive_name_end: return false;
        case archive_name_bad: break;
    }
    fail_with_message(decode_failure);
}

void release_payload() {
    stream_reader_close(&reader);
}
