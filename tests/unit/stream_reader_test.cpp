#include <gtest/gtest.h>

#include "frames.h"
#include "payload/archive_name.h"
#include "payload/stream_reader.h"
#include "test_text.h"

namespace {

struct open_reader {
    stream_reader reader;
    bytes payload;
    explicit open_reader(bytes data) : payload(std::move(data)) {
        EXPECT_TRUE(stream_reader_open(&reader, payload.data(), payload.size()));
    }
    ~open_reader() { stream_reader_close(&reader); }
};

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

}  // namespace

TEST(stream_reader, bytes_arrive_in_order_whatever_the_piece_sizes) {
    bytes content = pattern(3 * decode_buffer_size + 12345);
    std::vector<std::vector<size_t>> cycles = {
        {1}, {2, 8, 32768}, {0, 7, 0, 131072, 3}, {decode_buffer_size + 1}, {content.size()},
    };
    for (const auto& cycle : cycles) {
        open_reader r(with_trailer(make_frame(content)));
        EXPECT_EQ(content, read_in_pieces(&r.reader, content.size(), cycle)) << "first piece " << cycle[0];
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

TEST(stream_reader, damaged_frame_is_a_decode_error) {
    bytes frame = make_frame(pattern(200000));
    for (size_t i = 10; i < frame.size(); i += frame.size() / 7) frame[i] ^= 0x5a;
    frame[4] = 0xff;  // reserved bits of the frame header descriptor
    open_reader r(with_trailer(frame));
    bytes out(200000);
    EXPECT_EQ(stream_read_decode_error, stream_reader_read(&r.reader, out.data(), out.size()));
}

TEST(archive_walk, names_sizes_and_contents_round_trip) {
    bytes archive;
    add_entry(&archive, u"app.dll", pattern(40000));
    add_entry(&archive, u"empty.txt", {});
    add_entry(&archive, u"sub\\dir\\big.bin", pattern(decode_buffer_size + 3, 9));
    add_end_marker(&archive);
    open_reader r(with_trailer(make_frame(archive)));
    const char* names[] = {"app.dll", "empty.txt", "sub\\dir\\big.bin"};
    size_t sizes[] = {40000, 0, decode_buffer_size + 3};
    for (int i = 0; i < 3; ++i) {
        unit16 name[entry_name_capacity];
        ASSERT_EQ(archive_name_entry, archive_read_name(&r.reader, name));
        EXPECT_EQ(t16(names[i]), text16(name));
        unsigned char size_bytes[8];
        ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, size_bytes, 8));
        EXPECT_EQ(sizes[i], size_bytes[0] | size_bytes[1] << 8 | size_bytes[2] << 16);
        bytes contents(sizes[i]);
        ASSERT_EQ(stream_read_ok, stream_reader_read(&r.reader, contents.data(), contents.size()));
    }
    unit16 name[entry_name_capacity];
    EXPECT_EQ(archive_name_end, archive_read_name(&r.reader, name));
}

TEST(archive_walk, bad_names_are_refused_without_overrun) {
    struct row {
        std::u16string name;
        archive_name_result result;
    } rows[] = {
        {std::u16string(1023, u'a'), archive_name_entry},
        {std::u16string(1024, u'a'), archive_name_bad},
        {std::u16string(5000, u'a'), archive_name_bad},
        {u"..\\evil.dll", archive_name_bad},
        {u"C:\\evil.dll", archive_name_bad},
    };
    for (const row& r : rows) {
        bytes archive;
        add_entry(&archive, r.name, {});
        add_end_marker(&archive);
        open_reader reader(with_trailer(make_frame(archive)));
        std::vector<unit16> name(entry_name_capacity + 1, 0x7777);
        EXPECT_EQ(r.result, archive_read_name(&reader.reader, name.data())) << r.name.size() << " units";
        EXPECT_EQ(0x7777, name[entry_name_capacity]);
    }
}

TEST(archive_walk, empty_archive_reads_as_end_at_once) {
    bytes archive;
    add_end_marker(&archive);
    open_reader r(with_trailer(make_frame(archive)));
    unit16 name[entry_name_capacity];
    EXPECT_EQ(archive_name_end, archive_read_name(&r.reader, name));
}
