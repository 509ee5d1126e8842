/*
 * Checks a file's bytes for the PNG signature and reads the picture's size with stb_image before
 * decoding, so oversized pictures are refused before their pixels are decoded. It then decodes to
 * RGBA and writes the splash resource: four little-endian 32-bit header words (magic, width,
 * height, zero), then each pixel premultiplied by alpha and reordered to blue, green, red, alpha.
 */
#include "ombrix-pack/image/splash_picture.h"

#include <stdint.h>
#include <string.h>

#include "ombrix-pack/common/le_bytes.h"
#include "resources/splash_picture.h"

// Debian's single-header decoder (libstb-dev), compiled in here for PNG
// only and reading from memory: the packer opens files through its own
// file layer, also on Windows.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image refuses pictures wider or taller than this before decoding them.
#define STBI_MAX_DIMENSIONS (1 << 16)
#include "stb_image.h"

namespace {

const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A colour channel times alpha, rounded: what the window's blend expects.
unsigned char premultiply(unsigned char channel, unsigned char alpha) {
    // Adding 127 before dividing by 255 rounds to nearest: channel 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100.
    return static_cast<unsigned char>((channel * alpha + 127) / 255);
}

}  // namespace

bool read_splash_png(const std::string& bytes, std::string* picture, std::string* why) {
    if (bytes.size() < sizeof png_signature || memcmp(bytes.data(), png_signature, sizeof png_signature) != 0) {
        *why = "it is not a PNG picture";
        return false;
    }
    const stbi_uc* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb_image takes an int length; larger inputs are clamped, which only shortens what it may
    // read.
    const int size = bytes.size() > 0x7fffffff ? 0x7fffffff : static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        *why = std::string("its PNG data cannot be read (") + stbi_failure_reason() + ")";
        return false;
    }
    // Checked from the header alone, before any pixels are decoded.
    if (width > OMBRIX_SPLASH_MAX_WIDTH || height > OMBRIX_SPLASH_MAX_HEIGHT) {
        *why = "it is " + std::to_string(width) + "x" + std::to_string(height) + " pixels, larger than a screen of " +
               std::to_string(OMBRIX_SPLASH_MAX_WIDTH) + "x" + std::to_string(OMBRIX_SPLASH_MAX_HEIGHT);
        return false;
    }
    // Asking for 4 channels makes stb_image expand grey or RGB pictures to RGBA with alpha 255;
    // channels still reports the file's own count.
    stbi_uc* rgba = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (rgba == nullptr) {
        *why = std::string("its PNG data cannot be decoded (") + stbi_failure_reason() + ")";
        return false;
    }
    picture->clear();
    picture->reserve(OMBRIX_SPLASH_HEADER_BYTES + size_t(width) * height * 4);
    append_le(picture, OMBRIX_SPLASH_MAGIC, 4);
    append_le(picture, static_cast<uint32_t>(width), 4);
    append_le(picture, static_cast<uint32_t>(height), 4);
    append_le(picture, 0, 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const stbi_uc* p = rgba + 4 * i;
        // stb_image gives R, G, B, A at p[0..3]; red and blue swap places here for the B, G, R, A
        // order.
        const unsigned char bgra[4] = {premultiply(p[2], p[3]), premultiply(p[1], p[3]), premultiply(p[0], p[3]), p[3]};
        picture->append(reinterpret_cast<const char*>(bgra), 4);
    }
    // Frees the buffer stb_image allocated.
    stbi_image_free(rgba);
    return true;
}
