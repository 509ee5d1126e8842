// The payload reader and the archive walk over arbitrary bytes. The first
// byte picks the mode: even, the rest is taken as the frame and trailer the
// launcher finds behind its magic; odd, the rest is an archive, compressed
// here into a valid frame, and the walk must agree with a plain parse of
// the same bytes. Either way every input ends in a clean end of archive or
// an error result.
#include <string.h>

#include <string>
#include <vector>

#include <zstd.h>

#include "fuzz_check.h"
#include "payload/archive_name.h"
#include "payload/entry_name.h"
#include "payload/stream_reader.h"

// The launcher copies contents in pieces of this size.
enum { piece_size = 32768 };
// A claimed size can be 2^64 - 1; decoding stops here so no input runs long.
static const uint64_t decoded_limit = uint64_t(64) << 20;

enum walk_result { walk_end, walk_error, walk_limit };

// What the walk saw, for comparing the streamed walk with the plain parse.
struct walk_record {
    walk_result result;
    std::u16string names;  // every name, each followed by a zero unit
    uint64_t content_bytes;
    uint64_t content_hash;
};

static void hash_bytes(walk_record* record, const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) record->content_hash = (record->content_hash ^ bytes[i]) * 1099511628211ull;
    record->content_bytes += n;
}

static uint64_t little_endian_64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The launcher's walk over the stream reader: name, size, contents in pieces.
static walk_record walk_stream(stream_reader* reader) {
    static unsigned char piece[piece_size];
    walk_record record = {walk_error, u"", 0, 14695981039346656037ull};
    unit16 name[entry_name_capacity];
    uint64_t decoded = 0;
    for (;;) {
        archive_name_result named = archive_read_name(reader, name);
        if (named == archive_name_end) {
            record.result = walk_end;
            return record;
        }
        if (named == archive_name_bad) return record;
        size_t length = text16_length(name);
        FUZZ_CHECK(length > 0 && length < entry_name_capacity);
        FUZZ_CHECK(entry_name_is_valid(name, length));
        record.names.append(name, length);
        record.names.push_back(0);
        decoded += 2 * (length + 1);
        unsigned char size_bytes[8];
        if (stream_reader_read(reader, size_bytes, 8) != stream_read_ok) return record;
        uint64_t size = little_endian_64(size_bytes);
        while (size > 0) {
            size_t n = size < piece_size ? static_cast<size_t>(size) : size_t(piece_size);
            if (decoded + n > decoded_limit) {
                record.result = walk_limit;
                return record;
            }
            if (stream_reader_read(reader, piece, n) != stream_read_ok) return record;
            hash_bytes(&record, piece, n);
            decoded += n;
            size -= n;
        }
    }
}

// The same walk over the archive bytes held whole.
static walk_record walk_plain(const unsigned char* archive, size_t size) {
    walk_record record = {walk_error, u"", 0, 14695981039346656037ull};
    size_t at = 0;
    uint64_t decoded = 0;
    for (;;) {
        std::u16string name;
        for (;;) {
            if (size - at < 2) return record;
            char16_t unit = static_cast<char16_t>(archive[at] | (archive[at + 1] << 8));
            at += 2;
            if (unit == 0) break;
            name.push_back(unit);
            if (name.size() >= entry_name_capacity) return record;
        }
        if (name.empty()) {
            record.result = walk_end;
            return record;
        }
        if (!entry_name_is_valid(name.data(), name.size())) return record;
        record.names += name;
        record.names.push_back(0);
        decoded += 2 * (name.size() + 1);
        if (size - at < 8) return record;
        uint64_t content = little_endian_64(archive + at);
        at += 8;
        while (content > 0) {
            size_t n = content < piece_size ? static_cast<size_t>(content) : size_t(piece_size);
            if (decoded + n > decoded_limit) {
                record.result = walk_limit;
                return record;
            }
            if (size - at < n) return record;
            hash_bytes(&record, archive + at, n);
            at += n;
            decoded += n;
            content -= n;
        }
    }
}

// The launcher's trailer: a zero byte and the 64-bit count of the bytes
// before it, magic included.
static void append_trailer(std::vector<unsigned char>* payload) {
    uint64_t count = payload->size() + 3;
    payload->push_back(0);
    for (int i = 0; i < 8; ++i) payload->push_back(static_cast<unsigned char>(count >> (8 * i)));
}

static walk_record walk_payload(const unsigned char* payload, size_t size) {
    stream_reader reader;
    FUZZ_CHECK(stream_reader_open(&reader, payload, size));
    walk_record record = walk_stream(&reader);
    stream_reader_close(&reader);
    return record;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned char* rest = data + 1;
    size_t rest_size = size - 1;
    if ((data[0] & 1) == 0) {
        // A copy exactly as long as the input, so a read past it is caught.
        std::vector<unsigned char> payload(rest, rest + rest_size);
        walk_payload(payload.data(), payload.size());
        return 0;
    }
    std::vector<unsigned char> payload(ZSTD_compressBound(rest_size));
    size_t frame = ZSTD_compress(payload.data(), payload.size(), rest, rest_size, 1);
    FUZZ_CHECK(!ZSTD_isError(frame));
    payload.resize(frame);
    append_trailer(&payload);
    walk_record streamed = walk_payload(payload.data(), payload.size());
    walk_record plain = walk_plain(rest, rest_size);
    FUZZ_CHECK(streamed.result == plain.result);
    FUZZ_CHECK(streamed.names == plain.names);
    FUZZ_CHECK(streamed.content_bytes == plain.content_bytes);
    FUZZ_CHECK(streamed.content_hash == plain.content_hash);
    return 0;
}
