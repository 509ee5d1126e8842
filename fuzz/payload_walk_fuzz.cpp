// The launcher's archive walk (archive_walk over the stream reader, as
// walk_payload runs it) over arbitrary bytes. The first byte picks the mode:
// even, the rest is taken as the frame and trailer the launcher finds
// behind its magic; odd, the rest is an archive, compressed here into a
// valid frame, and the walk must agree with a plain parse of the same
// bytes. Either way every input ends in a clean end of archive or an error
// result.
#include <string.h>

#include <string>
#include <vector>

#include <zstd.h>

#include "fuzz_check.h"
#include "payload/archive_format.h"
#include "payload/entry_name.h"
#include "payload/stream_reader.h"

// A claimed size can be 2^64 - 1; decoding stops once this much is past.
static const uint64_t decoded_limit = uint64_t(64) << 20;

enum walk_result { walk_end, walk_error, walk_limit };

// What the walk saw, for comparing the streamed walk with the plain parse.
struct walk_record {
    walk_result result;
    std::u16string names;  // every name, each followed by a zero unit
    uint64_t content_bytes;
    uint64_t content_hash;
    uint64_t decoded;  // names (zero units included) and contents
};

static walk_record fresh_record() {
    return {walk_error, u"", 0, 14695981039346656037ull, 0};
}

static void record_name(walk_record* record, const char16_t* name, size_t length) {
    record->names.append(name, length);
    record->names.push_back(0);
    record->decoded += archive_name_size(length);
}

// False once the decoded limit is passed.
static bool record_piece(walk_record* record, const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) record->content_hash = (record->content_hash ^ bytes[i]) * 1099511628211ull;
    record->content_bytes += n;
    record->decoded += n;
    return record->decoded <= decoded_limit;
}

static bool check_and_record_name(void* context, const unit16* name) {
    size_t length = text16_length(name);
    FUZZ_CHECK(length > 0 && length < entry_name_capacity);
    FUZZ_CHECK(entry_name_is_valid(name, length));
    record_name(static_cast<walk_record*>(context), name, length);
    return true;
}

static bool record_contents(void* context, const unsigned char* bytes, size_t n) {
    FUZZ_CHECK(n > 0 && n <= archive_piece_size);
    return record_piece(static_cast<walk_record*>(context), bytes, n);
}

// The launcher's walk over the stream reader, in the launcher's pieces.
static walk_record walk_payload(const unsigned char* payload, size_t size) {
    static unsigned char piece[archive_piece_size];
    walk_record record = fresh_record();
    const archive_visitor visitor = {check_and_record_name, nullptr, record_contents, nullptr, nullptr, &record};
    stream_reader reader;
    FUZZ_CHECK(stream_reader_open(&reader, payload, size));
    archive_walk_outcome outcome = archive_walk(&reader, &visitor, piece, sizeof piece);
    stream_reader_close(&reader);
    if (outcome.result == archive_walk_end) record.result = walk_end;
    if (outcome.result == archive_walk_stopped) record.result = walk_limit;
    return record;
}

// The same walk over the archive bytes held whole, without the stream
// reader or archive_walk: the oracle for the streamed walk.
static walk_record walk_plain(const unsigned char* archive, size_t size) {
    walk_record record = fresh_record();
    size_t at = 0;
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
        record_name(&record, name.data(), name.size());
        if (size - at < u64_size) return record;
        uint64_t content = get_u64(archive + at);
        at += u64_size;
        while (content > 0) {
            size_t n = content < archive_piece_size ? static_cast<size_t>(content) : size_t(archive_piece_size);
            if (size - at < n) return record;
            bool within_limit = record_piece(&record, archive + at, n);
            at += n;
            content -= n;
            if (!within_limit) {
                record.result = walk_limit;
                return record;
            }
        }
    }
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
    std::vector<unsigned char> payload(ZSTD_compressBound(rest_size) + payload_trailer_size);
    size_t frame = ZSTD_compress(payload.data(), payload.size(), rest, rest_size, 1);
    FUZZ_CHECK(!ZSTD_isError(frame));
    put_payload_trailer(payload_magic_size + frame, payload.data() + frame);
    payload.resize(frame + payload_trailer_size);
    walk_record streamed = walk_payload(payload.data(), payload.size());
    walk_record plain = walk_plain(rest, rest_size);
    FUZZ_CHECK(streamed.result == plain.result);
    FUZZ_CHECK(streamed.names == plain.names);
    FUZZ_CHECK(streamed.content_bytes == plain.content_bytes);
    FUZZ_CHECK(streamed.content_hash == plain.content_hash);
    return 0;
}
