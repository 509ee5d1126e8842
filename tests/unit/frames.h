// Payloads made the way the packer makes them (payload/archive_format.h),
// for reader tests and the test payload tool.
#pragma once
#include <zstd.h>

#include <string>
#include <vector>

#include "payload/archive_format.h"

typedef std::vector<unsigned char> bytes;

// One frame with no content size and no checksum, window 2^window_log,
// fed in pieces so the encoder never learns the size. Empty when libzstd
// refuses a setting.
inline bytes make_frame(const bytes& content, int window_log = payload_window_log, int level = 3) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    bool ok = cctx != nullptr && !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level)) &&
              !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, window_log)) &&
              !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0)) &&
              !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 0));
    bytes out(ZSTD_compressBound(content.size()) + 1024);
    ZSTD_outBuffer output = {out.data(), out.size(), 0};
    ZSTD_inBuffer input = {content.data(), content.size(), 0};
    while (ok && input.pos < input.size)
        ok = !ZSTD_isError(ZSTD_compressStream2(cctx, &output, &input, ZSTD_e_continue));
    ZSTD_inBuffer none = {nullptr, 0, 0};
    for (size_t left = 1; ok && left != 0;) {
        left = ZSTD_compressStream2(cctx, &output, &none, ZSTD_e_end);
        ok = !ZSTD_isError(left);
    }
    ZSTD_freeCCtx(cctx);
    out.resize(ok ? output.pos : 0);
    return out;
}

// The frame and trailer as the launcher finds them behind the magic.
inline bytes with_trailer(bytes frame) {
    unsigned char trailer[payload_trailer_size];
    put_payload_trailer(payload_magic_size + frame.size(), trailer);
    frame.insert(frame.end(), trailer, trailer + sizeof trailer);
    return frame;
}

// The whole payload: magic, frame, trailer.
inline bytes make_payload(const bytes& frame) {
    bytes payload(payload_magic, payload_magic + payload_magic_size);
    bytes rest = with_trailer(frame);
    payload.insert(payload.end(), rest.begin(), rest.end());
    return payload;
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

// Appends an entry of any name, safe or not, of any length.
inline void add_entry(bytes* archive, const std::u16string& name, const bytes& contents) {
    const std::basic_string<unit16> units(name.begin(), name.end());
    const size_t at = archive->size();
    archive->resize(at + archive_entry_header_size(units.size()));
    put_archive_entry_header(units.data(), units.size(), contents.size(), archive->data() + at);
    archive->insert(archive->end(), contents.begin(), contents.end());
}

inline void add_end_marker(bytes* archive) {
    archive->insert(archive->end(), archive_end_marker, archive_end_marker + archive_end_marker_size);
}
