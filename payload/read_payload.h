// The launcher's payload reader: the stream reader over the frame stored in
// this image, ending the process on any failure.
#pragma once
#include <stdint.h>

#include "base/text16.h"

// Checks the payload's magic ("Error, couldn't find attached data header."),
// then allocates the decode buffer and the decoder context ("Error,
// couldn't allocate memory.") and points the decoder at the bytes behind
// the magic.
void open_payload();

// Copies exactly the next n bytes of the archive to destination; data that
// can't be decoded, or a frame cut short, ends the process with "Error,
// couldn't decode attached data.".
void read_payload(void* destination, uint64_t n);

// Reads the next entry name into name (entry_name_capacity units); false at
// the end marker. Undecodable data and names that are too long or unsafe
// end the process like read_payload.
bool read_entry_name(unit16* name);

// Frees the decoder context, then the decode buffer.
void release_payload();
