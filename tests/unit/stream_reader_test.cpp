#include <gtest/gtest.h>

#include "frames.h"
#include "open_reader.h"
#include "payload/stream_reader.h"

namespace {

// Reads content back in the given cycle of piece sizes (zero included).
bytes read_in_pieces(stream_reader* reader, size_t total, const std::vector<size_t>& pieces) {
    bytes out(total);
    size_t at = 0;
    for (size_t i = 0; at < total; ++i) {
        size_t n = std::min(pieces[i % pieces.size()], total - at);
        EXPECT_EQ(stream_read_ok, stream_reader_read(reader, out.data() + at, n)) << "at " << at;
        at += n;
    }
    return out;
}

// Offset just past the first count blocks of a frame with the payload's
// 6-byte frame header.
size_t end_of_blocks(const bytes& frame, int count) {
    size_t at = payload_frame_header_size;
    for (int i = 0; i < count; ++i) {
        unsigned header = frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16;
        unsigned type = (header >> 1) & 3;
        at += 3 + (type == 1 ? 1 : header >> 3);  // an RLE block stores one byte
    }
    return at;
}

}  // namespace

TEST(stream_reader, bytes_arrive_in_order_whatever_the_piece_sizes_and_are_counted) {
    bytes content = pattern(3 * decode_buffer_size + 12345);
    std::vector<std::vector<size_t>> cycles = {
        {1}, {2, 8, 32768}, {0, 7, 0, 131072, 3}, {decode_buffer_size + 1}, {content.size()},
    };
    for (const auto& cycle : cycles) {
        open_reader r(with_trailer(make_frame(content)));
        EXPECT_EQ(content, read_in_pieces(&r.reader, content.size(), cycle)) << "first piece " << cycle[0];
        EXPECT_EQ(content.size(), r.reader.decoded) << "first piece " << cycle[0];
    }
}

TEST(stream_reader, zero_byte_read_calls_no_decoder) {
    open_reader r(with_trailer(make_frame(pattern(100))));
    EXPECT_EQ(stream_read_ok, stream_reader_read(&r.reader, nullptr, 0));
    EXPECT_EQ(0u, r.reader.input.pos);
}

TEST(stream_reader, exact_pending_read_leaves_cursor_at_end_then_refills) {
    bytes content = pattern(2 * decode_buffer_size + 10);
    open_reader r(with_trailer(make_frame(content)));
    bytes first(decode_buffer_size);
    ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, first.data(), 1));
    ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, first.data() + 1, r.reader.output.size - 1));
    EXPECT_EQ(r.reader.output.pos, r.reader.output.size);
    bytes rest(content.size() - r.reader.output.size);
    size_t had = r.reader.output.size;
    ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, rest.data(), rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), content.begin() + had));
}

TEST(stream_reader, window_of_2_27_decodes_and_2_28_is_refused) {
    bytes content = pattern(1000);
    bytes out(content.size());
    open_reader accepted(with_trailer(make_frame(content, 27)));
    EXPECT_EQ(stream_read_ok, stream_reader_read(&accepted.reader, out.data(), out.size()));
    EXPECT_EQ(content, out);
    open_reader refused(with_trailer(make_frame(content, 28)));
    EXPECT_EQ(stream_read_decode_error, stream_reader_read(&refused.reader, out.data(), out.size()));
}

TEST(stream_reader, read_past_the_frame_hits_the_trailer_and_fails) {
    bytes content = pattern(500);
    open_reader r(with_trailer(make_frame(content)));
    bytes out(content.size() + 1);
    EXPECT_EQ(stream_read_decode_error, stream_reader_read(&r.reader, out.data(), out.size()));
}

TEST(stream_reader, frame_cut_short_ends_as_truncated_never_hangs) {
    bytes content = pattern(3 * decode_buffer_size);
    bytes frame = make_frame(content);
    // The encoder ends with an empty last block of 3 bytes; cut into data.
    for (size_t keep : {size_t(6), frame.size() / 2, frame.size() - 4}) {
        open_reader r(bytes(frame.begin(), frame.begin() + keep));
        bytes out(content.size());
        stream_read_result result = stream_reader_read(&r.reader, out.data(), out.size());
        EXPECT_NE(stream_read_ok, result) << "kept " << keep;
    }
}

// Input cut right behind the second of three full blocks: the decoder call
// that fills the buffer with the first block also takes in the second
// (input used up), whose bytes it still holds; the reader must ask it again
// with no input left, whether within one read or in the next one.
TEST(stream_reader, output_held_by_the_decoder_after_the_input_is_used_up) {
    bytes content = pattern(3 * decode_buffer_size);
    bytes frame = make_frame(content);
    bytes two_blocks(frame.begin(), frame.begin() + end_of_blocks(frame, 2));
    const size_t held = 2 * decode_buffer_size;
    for (std::vector<size_t> cycle : {std::vector<size_t>{held}, {decode_buffer_size}, {1000}}) {
        open_reader r(two_blocks);
        bytes first(cycle[0] < held ? cycle[0] : held);
        ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, first.data(), first.size()));
        EXPECT_EQ(r.reader.input.size, r.reader.input.pos) << "the input is not used up; first piece " << cycle[0];
        bytes rest = read_in_pieces(&r.reader, held - first.size(), cycle);
        first.insert(first.end(), rest.begin(), rest.end());
        EXPECT_TRUE(std::equal(first.begin(), first.end(), content.begin())) << "first piece " << cycle[0];
        unsigned char beyond;
        EXPECT_EQ(stream_read_truncated, stream_reader_read(&r.reader, &beyond, 1)) << "first piece " << cycle[0];
    }
}

TEST(stream_reader, damaged_frame_is_a_decode_error) {
    bytes frame = make_frame(pattern(200000));
    for (size_t i = 10; i < frame.size(); i += frame.size() / 7) frame[i] ^= 0x5a;
    frame[4] = 0xff;  // reserved bits of the frame header descriptor
    open_reader r(with_trailer(frame));
    bytes out(200000);
    EXPECT_EQ(stream_read_decode_error, stream_reader_read(&r.reader, out.data(), out.size()));
}
