// The payload (payload/archive_format.h) stored in this image's read-only
// data: payload_bytes is an address fixed when the stub image was linked
// (the end of the constants in its .payload section, resources/stub_data.S),
// payload_length a count the packer wrote there with the payload. The
// launcher never reads its own file and never searches for the payload.
#pragma once

extern "C" const unsigned char payload_bytes[];
extern "C" const unsigned long long payload_length;
