// Zstandard frames made the way the packer makes them, for reader tests.
#pragma once
#include <zstd.h>

#include <string>
#include <vector>

typedef std::vector<unsigned char> bytes;

// One frame with no content size and no checksum, window 2^window_log,
// fed in pieces so the encoder never learns the size.
inline bytes make_frame(const bytes& content, int window_log = 27, int level = 3) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, window_log);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 0);
    bytes out(ZSTD_compressBound(content.size()) + 1024);
    ZSTD_outBuffer output = {out.data(), out.size(), 0};
    ZSTD_inBuffer input = {content.data(), content.size(), 0};
    while (input.pos < input.size) ZSTD_compressStream2(cctx, &output, &input, ZSTD_e_continue);
    ZSTD_inBuffer none = {nullptr, 0, 0};
    while (ZSTD_compressStream2(cctx, &output, &none, ZSTD_e_end) != 0) {
    }
    ZSTD_freeCCtx(cctx);
    out.resize(output.pos);
    return out;
}

// The payload's trailer behind a frame: a zero byte and the 64-bit count.
inline bytes with_trailer(bytes frame) {
    unsigned long long count = frame.size() + 4;
    frame.push_back(0);
    for (int i = 0; i < 8; ++i) frame.push_back(static_cast<unsigned char>(count >> (8 * i)));
    return frame;
}

inline bytes pattern(size_t n, unsigned seed = 1) {
    bytes out(n);
    unsigned x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<unsigned char>((x >> 16) % 7 == 0 ? x >> 8 : i % 251);
    }
    return out;
}

// The archive layout: UTF-16LE name, zero unit, u64 size, contents; an
// empty name ends it.
inline void add_entry(bytes* archive, const std::u16string& name, const bytes& contents) {
    for (char16_t c : name) {
        archive->push_back(static_cast<unsigned char>(c));
        archive->push_back(static_cast<unsigned char>(c >> 8));
    }
    archive->push_back(0);
    archive->push_back(0);
    unsigned long long size = contents.size();
    for (int i = 0; i < 8; ++i) archive->push_back(static_cast<unsigned char>(size >> (8 * i)));
    archive->insert(archive->end(), contents.begin(), contents.end());
}

inline void add_end_marker(bytes* archive) {
    archive->push_back(0);
    archive->push_back(0);
}
