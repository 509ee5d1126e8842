// The payload stored in this image's read-only data: magic "QVZ", one
// Zstandard frame, a zero byte and the 64-bit count of the bytes before it.
// Both are constants of the build; the launcher never reads its own file.
#pragma once

extern "C" const unsigned char payload_bytes[];
extern "C" const unsigned long long payload_length;
