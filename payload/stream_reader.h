// Streaming reader over the payload's Zstandard frame: hands out exact counts
// of decoded bytes through a fixed decode buffer, so neither the compressed
// nor the decoded archive is ever held whole. Pure logic over libzstd; the
// launcher wraps it in read_payload, which turns a failed read into its
// fatal report, and host tools use it directly.
#pragma once
#include <stddef.h>
#include <stdint.h>

// For ZSTD_customMem: the launcher gives the decoder its own allocator.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

// Size of the decode buffer: what ZSTD_DStreamOutSize() reports.
enum { decode_buffer_size = 131072 };

// Between reads, output.size is the end of the decoded bytes held in the
// buffer and output.pos the read cursor (0 <= pos <= size <= 131072).
struct stream_reader {
    ZSTD_DCtx* context;
    ZSTD_inBuffer input;
    ZSTD_outBuffer output;
    // The last decoder call filled the whole buffer: the decoder may still
    // hold output although all input is consumed, until a call that
    // doesn't fill it.
    bool output_may_be_held;
    // The last decoder call ended the frame.
    bool frame_ended;
    // Bytes the decoder has produced so far, handed out or not.
    uint64_t decoded;
    // When set (after opening), called whenever all input is consumed, to
    // point input at the next piece of the frame; it leaves input empty at
    // the frame's end. A host tool reads a payload file through it in
    // pieces; the launcher, whose payload is in its own image, sets none.
    void (*refill)(void* context, ZSTD_inBuffer* input);
    void* refill_context;
};

enum stream_read_result {
    stream_read_ok,
    // The decoder reported an error: damaged data, a window above 2^27
    // bytes, a dictionary, no memory for the window, or a read past the end
    // of the frame (the payload trailer is then taken for a new frame).
    stream_read_decode_error,
    // The input ran out before the frame was complete, or the frame ended
    // (frame_ended tells which).
    stream_read_truncated,
};

// Allocates the decode buffer, then the decoder context with libzstd's
// default settings, and points the input at the size bytes at input.
// Returns false (with nothing left allocated) when either allocation fails.
// With memory, the context allocates through it (its window included, once
// the frame's header is read); without, through malloc.
bool stream_reader_open(stream_reader* reader, const void* input, size_t size,
                        const ZSTD_customMem* memory = nullptr);

// Copies exactly the next n bytes of the decoded stream to destination.
// n == 0 returns stream_read_ok at once without calling the decoder. On an
// error some of destination may have been written; the reader is then
// unusable. Bytes decoded by a failing decoder call are never handed out.
stream_read_result stream_reader_read(stream_reader* reader, void* destination, uint64_t n);

// Frees the decoder context, then the decode buffer.
void stream_reader_close(stream_reader* reader);
