// The payload framing on tiny inputs, decoded with the launcher's own
// stream reader, and the all-or-nothing output on failures.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frames.h"
#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/host/output_file.h"
#include "payload/stream_reader.h"
#include "scratch_dir.h"

namespace {

// Returns empty content when the file cannot be opened.
bytes read_file(const std::string& path) {
    bytes content;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return content;
    int c;
    while ((c = fgetc(file)) != EOF) content.push_back(static_cast<unsigned char>(c));
    fclose(file);
    return content;
}

void write_file(const std::string& path, const bytes& content) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    // fwrite of an empty vector would get a null pointer, which UBSan rejects.
    if (!content.empty()) fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

struct tiny_file {
    std::u16string name;
    bytes content;
};

// The archive of these files as the test encoders write it; the container
// around it is checked byte by byte below.
bytes expected_archive(const std::vector<tiny_file>& files) {
    // Encoded by frames.h's helpers: one entry per file, then the end marker.
    bytes out;
    for (const tiny_file& file : files) add_entry(&out, file.name, file.content);
    add_end_marker(&out);
    return out;
}

// Writes each file's content to its own input path, packs the entries, and returns the payload
// file's bytes.
bytes pack(const scratch_dir& dir, const std::vector<tiny_file>& files, int threads) {
    std::vector<pack_entry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        pack_entry entry;
        entry.name = entry.file_name = files[i].name;
        entry.path = dir.path + "/input" + std::to_string(i);
        entry.size = files[i].content.size();
        write_file(entry.path, files[i].content);
        entries.push_back(entry);
    }
    const std::string output = dir.path + "/payload";
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(write_payload(fd, entries, {19, threads}, 0), payload_written);
    close(fd);
    return read_file(output);
}

// The cases are no files, a single byte, and three files that include an empty one and a subfolder
// name containing a surrogate pair.
TEST(write_payload, frames_tiny_archives_exactly) {
    const std::vector<std::vector<tiny_file>> cases = {
        {},
        {{u"a", {0x42}}},
        {{u"app.dll", {'M', 'Z'}}, {u"\u00E9mpty", {}}, {u"sub\\\xD83D\xDE00", {1, 2, 3}}},
    };
    for (const std::vector<tiny_file>& files : cases) {
        scratch_dir dir;
        const bytes payload = pack(dir, files, 1);
        // At least the 3 magic bytes, 6 frame bytes, the zero byte and the 8-byte count.
        ASSERT_GE(payload.size(), 3u + 6u + 9u);
        EXPECT_EQ(bytes(payload.begin(), payload.begin() + 3), (bytes{'Q', 'V', 'Z'}));
        // The first four of these bytes are the zstd frame magic in little-endian order.
        EXPECT_EQ(bytes(payload.begin() + 3, payload.begin() + 9), (bytes{0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88}));
        // The payload ends in an 8-byte little-endian count.
        const size_t count_at = payload.size() - 8;
        EXPECT_EQ(payload[count_at - 1], 0x00);
        uint64_t count = 0;
        for (int i = 7; i >= 0; --i) count = (count << 8) | payload[count_at + i];
        // The count equals its own offset, which is the length of everything before it.
        EXPECT_EQ(count, count_at);

        const bytes expected = expected_archive(files);
        stream_reader reader;
        // The compressed stream runs from just after the magic up to the zero byte: count_at - 1 -
        // 3 bytes.
        ASSERT_TRUE(stream_reader_open(&reader, payload.data() + 3, count_at - 1 - 3));
        bytes decoded(expected.size());
        EXPECT_EQ(stream_reader_read(&reader, decoded.data(), decoded.size()), stream_read_ok);
        unsigned char beyond;
        // One more byte must come back truncated, so the stream holds exactly the archive and
        // nothing more.
        EXPECT_EQ(stream_reader_read(&reader, &beyond, 1), stream_read_truncated) << "archive longer than expected";
        stream_reader_close(&reader);
        EXPECT_EQ(decoded, expected);

        scratch_dir again;
        // Packing with 3 workers must produce the same bytes as packing with one.
        EXPECT_EQ(pack(again, files, 3), payload) << "the worker count changed the bytes";
    }
}

// A file that no longer matches what was collected stops the packing, and
// the temporary output goes with it.
TEST(write_payload, failure_leaves_nothing_behind) {
    // Each input really holds 5 bytes, so a listed size of 10 or 2 disagrees with it.
    struct failure_case {
        const char* what;
        uint64_t listed_size;
        bool file_exists;
    } const cases[] = {
        {"file shrank", 10, true},
        {"file grew", 2, true},
        {"file vanished", 5, false},
    };
    for (const failure_case& c : cases) {
        scratch_dir inputs, outputs;
        pack_entry entry;
        entry.name = entry.file_name = u"f";
        entry.path = inputs.path + "/f";
        entry.size = c.listed_size;
        // In the vanished case no file is written, so the path does not exist.
        if (c.file_exists) write_file(entry.path, bytes(5, 'x'));
        output_file out;
        ASSERT_TRUE(output_open(outputs.path + "/payload", &out));
        testing::internal::CaptureStderr();
        const bool written = write_payload(out.fd, {entry}, {3, 1}, 0) == payload_written;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written) << c.what;
        // rfind at position 0 tests that the message starts with "error: ".
        EXPECT_EQ(message.rfind("error: ", 0), 0u) << c.what << ": " << message;
        EXPECT_NE(message.find(entry.path), std::string::npos) << c.what << ": " << message;
        output_discard(&out);
        // After discarding, the output folder must be empty; no temporary file is left behind.
        EXPECT_TRUE(outputs.names().empty()) << c.what;
    }
}

}  // namespace
