// The payload format's one module: the bytes it writes, what it accepts
// back, and the walk the launcher, the packer's check, the benchmark and
// the fuzz target share.
#include <algorithm>

#include <gtest/gtest.h>

#include "frames.h"
#include "open_reader.h"
#include "payload/archive_format.h"
#include "payload/stream_reader.h"
#include "test_text.h"

namespace {

// Joins the byte vectors in the order given, so a payload can be built from its magic, frame
// header, body and trailer.
bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Names the callback in which a walk_log makes the walk stop; nowhere never matches, so the walk
// runs to its own end.
enum callback { in_name, in_size, in_contents, in_end, nowhere };

// Everything a walk hands out, and where it is told to stop.
struct walk_log {
    // Since every name is followed by '|', counting '|' gives how many names the walk has handed
    // out so far.
    text16 names;  // each followed by '|'
    std::vector<uint64_t> sizes;
    bytes contents;
    size_t largest_piece = 0;
    int ends = 0;
    callback stop_in = nowhere;
    size_t stop_at_entry = 0;
    // log_name appends before it asks, so during entry k (from 0) entries() is k + 1. With
    // stop_at_entry 1 and stop_in in_size, the first entry's size sees 1 and goes on; the second
    // entry's size sees 2 and returns false.
    bool go_on(callback here) const { return here != stop_in || entries() != stop_at_entry + 1; }
    size_t entries() const { return static_cast<size_t>(std::count(names.begin(), names.end(), unit16('|'))); }
};

bool log_name(void* context, const unit16* name) {
    walk_log* log = static_cast<walk_log*>(context);
    log->names += text16(name) + unit16('|');
    return log->go_on(in_name);
}

bool log_size(void* context, uint64_t size) {
    walk_log* log = static_cast<walk_log*>(context);
    log->sizes.push_back(size);
    return log->go_on(in_size);
}

bool log_contents(void* context, const unsigned char* bytes, size_t n) {
    walk_log* log = static_cast<walk_log*>(context);
    log->contents.insert(log->contents.end(), bytes, bytes + n);
    // Keeps the largest piece seen, so a test can check that no piece exceeds the buffer passed to
    // archive_walk.
    log->largest_piece = std::max(log->largest_piece, n);
    return log->go_on(in_contents);
}

bool log_end(void* context) {
    walk_log* log = static_cast<walk_log*>(context);
    ++log->ends;
    return log->go_on(in_end);
}

// Wraps the archive in a frame and a payload trailer and walks it through open_reader. With no
// buffer callback in the visitor, each piece is read into the local piece array.
archive_walk_outcome walk(const bytes& archive, walk_log* log) {
    open_reader r(with_trailer(make_frame(archive)));
    const archive_visitor visitor = {log_name, log_size, log_contents, log_end, nullptr, log};
    unsigned char piece[archive_piece_size];
    return archive_walk(&r.reader, &visitor, piece, sizeof piece);
}

}  // namespace

// Little-endian order puts the low byte first: 0x1FF is written as FF 01 and six zeros.
TEST(archive_format, u64_is_eight_bytes_little_endian) {
    struct row {
        uint64_t value;
        bytes encoded;
    } rows[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x1FF, {0xFF, 0x01, 0, 0, 0, 0, 0, 0}},
        {0x0102030405060708ull, {8, 7, 6, 5, 4, 3, 2, 1}},
        {~uint64_t(0), bytes(8, 0xFF)},
    };
    for (const row& r : rows) {
        bytes out(u64_size);
        put_u64(r.value, out.data());
        EXPECT_EQ(r.encoded, out) << r.value;
        EXPECT_EQ(r.value, get_u64(r.encoded.data()));
    }
}

// The good payload is 3 bytes of magic, a 6-byte frame header, 3 bytes of body and a 9-byte
// trailer: 21 bytes. The trailer is a zero byte and a u64 count.
TEST(archive_format, container_checks_accept_the_layout_and_refuse_each_fault) {
    const bytes magic = {'Q', 'V', 'Z'};
    const bytes header = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88};
    const bytes body = {'a', 'b', 'c'};
    // 12 bytes before the trailer, so 13 before the count.
    const bytes trailer = {0, 13, 0, 0, 0, 0, 0, 0, 0};
    const bytes good = concat({magic, header, body, trailer});
    bytes written(payload_trailer_size);
    put_payload_trailer(12, written.data());
    EXPECT_EQ(trailer, written);
    // payload_frame_size of 21 leaves 21 - 3 - 9 = 9 bytes of frame, and without the 6-byte header
    // that is the 3 bytes of body.
    EXPECT_EQ(3u, payload_frame_size(good.size()) - header.size());

    struct row {
        const char* what;
        bytes payload;
        bool magic, header, trailer;
    } rows[] = {
        {"whole payload", good, true, true, true},
        {"wrong magic", concat({{'Q', 'V', 'X'}, header, body, trailer}), false, true, true},
        {"magic alone", magic, true, false, false},
        {"two bytes", {'Q', 'V'}, false, false, false},
        {"nothing", {}, false, false, false},
        {"other frame header", concat({magic, {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x58}, body, trailer}), true, false, true},
        {"no zero byte", concat({magic, header, body, {1, 13, 0, 0, 0, 0, 0, 0, 0}}), true, true, false},
        {"count one short", concat({magic, header, body, {0, 12, 0, 0, 0, 0, 0, 0, 0}}), true, true, false},
        {"count of the whole file", concat({magic, header, body, {0, 21, 0, 0, 0, 0, 0, 0, 0}}), true, true, false},
        {"a byte after the trailer", concat({good, {0}}), true, true, false},
        {"trailer without magic room", {0, 1, 0, 0, 0, 0, 0, 0, 0}, false, false, false},
    };
    // Each check is independent of the others: the rows show a payload can pass the magic check
    // yet fail the frame header check and the trailer check, as "magic alone" does. A trailer
    // whose count leaves no room for the magic fails all three checks.
    for (const row& r : rows) {
        EXPECT_EQ(r.magic, payload_has_magic(r.payload.data(), r.payload.size())) << r.what;
        EXPECT_EQ(r.header, payload_has_frame_header(r.payload.data(), r.payload.size())) << r.what;
        EXPECT_EQ(r.trailer, payload_has_trailer(r.payload.data(), r.payload.size())) << r.what;
    }
}

// The surrogate pair counts as two units, so 6 units take 12 bytes plus a 2-byte zero unit: 14
// bytes. The u64 size brings the header to 22, and 0x105 is written as 05 01.
TEST(archive_format, entry_header_is_utf16le_name_zero_unit_and_size) {
    const unit16 name[] = {'a', 0x00E9, 0xD83D, 0xDE00, '\\', 'b'};
    const bytes expected = {'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, '\\', 0, 'b', 0, 0, 0,
                            0x05, 0x01, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(14u, archive_name_size(6));
    ASSERT_EQ(expected.size(), archive_entry_header_size(6));
    bytes out(expected.size());
    put_archive_entry_header(name, 6, 0x105, out.data());
    EXPECT_EQ(expected, out);
    bytes name_only(archive_name_size(6));
    put_archive_name(name, 6, name_only.data());
    EXPECT_EQ(bytes(expected.begin(), expected.begin() + 14), name_only);
    EXPECT_EQ(bytes({0, 0}), bytes(archive_end_marker, archive_end_marker + archive_end_marker_size));
}

// Each name is put alone in a small archive and read back into a buffer one unit larger than
// entry_name_capacity. That extra unit is filled with 0x7777 and must survive, even for a
// 5000-unit name, showing the read never writes past capacity.
TEST(archive_format, bad_names_are_refused_without_overrun) {
    struct row {
        std::u16string name;
        archive_name_result result;
    } rows[] = {
        {std::u16string(1023, u'a'), archive_name_entry},
        {u"\u00e9\\\xD83D\xDE00.txt", archive_name_entry},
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
        if (r.result == archive_name_entry) {
            EXPECT_EQ(text16(r.name.begin(), r.name.end()), text16(name.data()));
        }
    }
}

// big is decode_buffer_size + 3 bytes, so its contents run past one decoded buffer. The empty
// entry gets a size of 0 and no contents, yet still gets its end callback, which makes 3 ends in
// all.
TEST(archive_format, walk_hands_out_names_sizes_and_contents_in_pieces) {
    const bytes app = pattern(40000), big = pattern(decode_buffer_size + 3, 9);
    bytes archive;
    add_entry(&archive, u"app.dll", app);
    add_entry(&archive, u"empty.txt", {});
    add_entry(&archive, u"sub\\dir\\big.bin", big);
    add_end_marker(&archive);
    walk_log log;
    archive_walk_outcome outcome = walk(archive, &log);
    EXPECT_EQ(archive_walk_end, outcome.result);
    EXPECT_EQ(3u, outcome.entry);
    EXPECT_EQ(t16("app.dll|empty.txt|sub\\dir\\big.bin|"), log.names);
    EXPECT_EQ((std::vector<uint64_t>{app.size(), 0, big.size()}), log.sizes);
    EXPECT_EQ(concat({app, big}), log.contents);
    // The largest piece equals archive_piece_size exactly, so pieces are capped at that size and
    // at least one was filled to it.
    EXPECT_EQ(size_t(archive_piece_size), log.largest_piece);
    EXPECT_EQ(3, log.ends);
}

// Each row walks an archive and stops, or is stopped, at an expected point. "cut within the size"
// keeps app.dll's 16-byte name (7 units and the zero unit) and 5 of its 8 size bytes. With no end
// marker, the walk fails when it tries to read a second name where the data ends, and it reports
// that as a bad name at entry 1.
TEST(archive_format, walk_ends_where_the_data_fails_or_a_callback_stops_it) {
    bytes one_entry;
    add_entry(&one_entry, u"app.dll", pattern(100));
    bytes two_entries = one_entry;
    add_entry(&two_entries, u"b.txt", pattern(10));
    add_end_marker(&two_entries);
    bytes unsafe_second = one_entry;
    add_entry(&unsafe_second, u"a\\..\\..\\b", {});
    add_end_marker(&unsafe_second);
    bytes empty;
    add_end_marker(&empty);

    struct row {
        const char* what;
        bytes archive;
        callback stop_in;
        archive_walk_result result;
        uint64_t entry;
    } rows[] = {
        {"no entries", empty, nowhere, archive_walk_end, 0},
        {"no end marker", one_entry, nowhere, archive_walk_bad_name, 1},
        {"unsafe second name", unsafe_second, nowhere, archive_walk_bad_name, 1},
        {"cut within the size", bytes(one_entry.begin(), one_entry.begin() + 16 + 5), nowhere, archive_walk_no_size, 0},
        {"cut within the contents", bytes(one_entry.begin(), one_entry.end() - 1), nowhere, archive_walk_cut_contents, 0},
        {"stopped at the second name", two_entries, in_name, archive_walk_stopped, 1},
        {"stopped at the second size", two_entries, in_size, archive_walk_stopped, 1},
        {"stopped within the second contents", two_entries, in_contents, archive_walk_stopped, 1},
        {"stopped at the second end", two_entries, in_end, archive_walk_stopped, 1},
    };
    for (const row& r : rows) {
        walk_log log;
        log.stop_in = r.stop_in;
        // Stop rows halt at the second entry, index 1, which the outcome must report.
        log.stop_at_entry = 1;
        archive_walk_outcome outcome = walk(r.archive, &log);
        EXPECT_EQ(r.result, outcome.result) << r.what;
        EXPECT_EQ(r.entry, outcome.entry) << r.what;
        // A stop is immediate: nothing of the entry after the stopping callback.
        if (r.stop_in == in_name) {
            EXPECT_EQ(1u, log.sizes.size()) << r.what;
        }
        if (r.stop_in == in_size) {
            EXPECT_EQ(100u, log.contents.size()) << r.what;
        }
        // The second entry's 10 bytes come in one piece, so stopping in it leaves only the first
        // entry's end logged.
        if (r.stop_in == in_contents) {
            EXPECT_EQ(1, log.ends) << r.what;
        }
    }
}

namespace {

// A visitor that gives the walk its own piece buffers, as the launcher's
// queue does: each piece must arrive in the buffer just given, and a null
// buffer stops the walk.
struct own_buffers {
    // Every buffer given stays alive in this vector, so pieces can still be compared with it
    // afterwards.
    std::vector<bytes> buffers;
    size_t given = 0;
    // give_buffer returns null once it has given this many buffers; SIZE_MAX never stops.
    size_t stop_at = SIZE_MAX;
    bytes contents;
    bool in_place = true;
};

unsigned char* give_buffer(void* context) {
    own_buffers* own = static_cast<own_buffers*>(context);
    if (own->given == own->stop_at) return nullptr;
    own->buffers.emplace_back(archive_piece_size);
    ++own->given;
    return own->buffers.back().data();
}

bool take_piece(void* context, const unsigned char* bytes_in, size_t n) {
    own_buffers* own = static_cast<own_buffers*>(context);
    // in_place stays true only while each piece starts at the buffer most recently given.
    own->in_place = own->in_place && bytes_in == own->buffers.back().data();
    own->contents.insert(own->contents.end(), bytes_in, bytes_in + n);
    return true;
}

}  // namespace

// big is three full pieces and 5 bytes, so a full walk asks for 4 buffers. With stop_at 2 the
// third request gets null, and only the first two full pieces arrive.
TEST(archive_format, walk_reads_into_the_visitors_buffers_and_stops_without_one) {
    const bytes big = pattern(3 * archive_piece_size + 5, 4);
    bytes archive;
    add_entry(&archive, u"big.bin", big);
    add_end_marker(&archive);
    for (size_t stop_at : {size_t(SIZE_MAX), size_t(2)}) {
        own_buffers own;
        own.stop_at = stop_at;
        open_reader r(with_trailer(make_frame(archive)));
        const archive_visitor visitor = {nullptr, nullptr, take_piece, nullptr, give_buffer, &own};
        // Passing no piece array shows the walk reads only into buffers from give_buffer.
        archive_walk_outcome outcome = archive_walk(&r.reader, &visitor, nullptr, archive_piece_size);
        EXPECT_TRUE(own.in_place);
        if (stop_at == SIZE_MAX) {
            EXPECT_EQ(archive_walk_end, outcome.result);
            EXPECT_EQ(big, own.contents);
            EXPECT_EQ(4u, own.given);
        } else {
            EXPECT_EQ(archive_walk_stopped, outcome.result);
            EXPECT_EQ(bytes(big.begin(), big.begin() + 2 * archive_piece_size), own.contents);
        }
    }
}
