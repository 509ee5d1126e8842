// The payload (payload/archive_format.h) stored in this image's read-only
// data. Both are constants of the build; the launcher never reads its own
// file.
#pragma once

extern "C" const unsigned char payload_bytes[];
extern "C" const unsigned long long payload_length;
