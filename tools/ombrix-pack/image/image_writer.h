// Writes an executable from a stub image: the stub's headers and sections
// as the linker made them, the .payload section filled with the constants
// and the payload, and the resource section after it. What changes in the
// stub's headers: the section count, the .payload section's sizes, the new
// .rsrc section's header, the image size, the size of initialized data,
// the resource directory and the checksum. No time stamp is written; the
// same inputs give the same bytes.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/image/image_constants_block.h"
#include "ombrix-pack/image/resource_section.h"
#include "ombrix-pack/image/stub_image.h"

// Windows loads no image of 2 GiB or more in memory: x86-64 code reaches
// its data through signed 32-bit displacements, and Windows' own linker and
// loader hold every image below 2^31 bytes. The packer writes none larger.
constexpr uint64_t image_size_limit = uint64_t(1) << 31;

// The file offset of payload_bytes in every image from this stub.
uint64_t image_payload_offset(const stub_image& stub);

// The most payload bytes an image from this stub can hold beside resources
// of resources_size bytes, the image staying below image_size_limit.
uint64_t image_payload_room(const stub_image& stub, size_t resources_size);

// Needs fd open for reading and writing, holding the payload's
// constants.payload_length bytes (no more than image_payload_room allows)
// at image_payload_offset(stub) and nothing after them. Writes everything else of the image around it, then its
// checksum. Fails, reported, when the file can't be written or read back;
// the file is then garbage.
bool finish_image(int fd, const stub_image& stub, const image_constants& constants,
                  const std::vector<resource_entry>& resources);
