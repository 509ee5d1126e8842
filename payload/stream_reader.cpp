/*
 * Hands out decoded bytes on demand: a read first serves what is left in the decode buffer, and
 * only once that is empty does it refill the input through refill (when set) and run one decoder
 * call into the whole buffer. Open must come first and close last; the buffer and the decoder
 * context belong to the reader in between.
 */
#include "payload/stream_reader.h"

#include <stdlib.h>
#include <string.h>

bool stream_reader_open(stream_reader* reader, const void* input, size_t size, const ZSTD_customMem* memory) {
    // Zeroing leaves output.size and output.pos at 0, so the first read goes straight to the
    // decoder, with refill null and decoded at 0.
    memset(reader, 0, sizeof *reader);
    void* buffer = malloc(decode_buffer_size);
    if (buffer == nullptr) return false;
    ZSTD_DCtx* context = memory != nullptr ? ZSTD_createDCtx_advanced(*memory) : ZSTD_createDCtx();
    if (context == nullptr) {
        free(buffer);
        return false;
    }
    reader->context = context;
    reader->output.dst = buffer;
    reader->input.src = input;
    reader->input.size = size;
    return true;
}

stream_read_result stream_reader_read(stream_reader* reader, void* destination, uint64_t n) {
    unsigned char* out = static_cast<unsigned char*>(destination);
    ZSTD_outBuffer* buffer = &reader->output;
    while (n > 0) {
        size_t pending = buffer->size - buffer->pos;
        if (pending > 0) {
            // k is the smaller of the two, so the cast cannot drop bits: when n is below pending
            // it fits in a size_t.
            size_t k = n < pending ? static_cast<size_t>(n) : pending;
            memcpy(out, static_cast<unsigned char*>(buffer->dst) + buffer->pos, k);
            out += k;
            n -= k;
            buffer->pos += k;
            continue;
        }
        if (reader->input.pos >= reader->input.size && reader->refill != nullptr)
            reader->refill(reader->refill_context, &reader->input);
        // When the input is used up but the last call filled all 131072 bytes, one more call with
        // no input may still flush output the decoder holds; only otherwise does the stream count
        // as ended.
        if (reader->input.pos >= reader->input.size && !reader->output_may_be_held) return stream_read_truncated;
        buffer->pos = 0;
        buffer->size = decode_buffer_size;
        size_t result = ZSTD_decompressStream(reader->context, buffer, &reader->input);
        reader->output_may_be_held = buffer->pos == decode_buffer_size;
        reader->frame_ended = result == 0;
        reader->decoded += buffer->pos;
        if (ZSTD_isError(result)) {
            // Emptying the buffer keeps the bytes of the failing call from ever being handed out.
            buffer->size = 0;
            buffer->pos = 0;
            return stream_read_decode_error;
        }
        // The freshly decoded bytes become the pending range [0, pos).
        buffer->size = buffer->pos;
        buffer->pos = 0;
    }
    return stream_read_ok;
}

void stream_reader_close(stream_reader* reader) {
    ZSTD_freeDCtx(reader->context);
    reader->context = nullptr;
    free(reader->output.dst);
    reader->output.dst = nullptr;
}
