// What a cached launcher is told of its payload: the same summary whether
// the packer collected the files itself or walked a payload it wraps, and
// the identity that names the launcher's folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "ombrix-pack/archive/payload_check.h"
#include "ombrix-pack/archive/payload_summary.h"
#include "ombrix-pack/archive/payload_writer.h"
#include "scratch_dir.h"

namespace {

// Skips fwrite for empty content, so an empty file is still created.
void write_all(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// name and file_name are the same, and the size is read from the file on disk so that it matches
// what the writer will find.
pack_entry entry_of(const std::u16string& name, const std::string& path) {
    pack_entry entry;
    entry.name = entry.file_name = name;
    entry.path = path;
    entry.size = file_bytes(path).size();
    return entry;
}

// The module fixture first, then files of the given names and sizes.
std::vector<pack_entry> make_entries(const scratch_dir& dir, const std::vector<std::pair<std::u16string, size_t>>& files) {
    // The first entry is always the module fixture, so each summary's module name is app.dll.
    std::vector<pack_entry> entries = {entry_of(u"app.dll", FIXTURE_RUN_CODE_DLL)};
    for (size_t i = 0; i < files.size(); ++i) {
        // Files are numbered input0, input1 and so on, so payload names never clash on disk.
        const std::string path = dir.path + "/input" + std::to_string(i);
        write_all(path, std::string(files[i].second, 'x'));
        entries.push_back(entry_of(files[i].first, path));
    }
    return entries;
}

std::string write_payload_file(const scratch_dir& dir, const std::vector<pack_entry>& entries) {
    const std::string output = dir.path + "/payload";
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; the second setting is the worker count, as in the writer test.
    EXPECT_EQ(write_payload(fd, entries, {3, 1}, 0), payload_written);
    close(fd);
    return output;
}

// The rows cover an empty list, a mark-like name inside a subfolder (not counted), and a top-level
// name in other letter case (counted).
TEST(payload_summary, walked_payload_gives_the_summary_of_the_collected_files) {
    struct row {
        std::vector<std::pair<std::u16string, size_t>> files;
        bool names_mark;
    } const rows[] = {
        {{}, false},
        {{{u"a.txt", 10}, {u"sub\\b.bin", 70000}, {u"sub\\ombrix-onefile.mark", 3}}, false},
        {{{u"Ombrix-OneFile.MARK", 1}}, true},
    };
    for (const row& r : rows) {
        scratch_dir dir;
        const std::vector<pack_entry> entries = make_entries(dir, r.files);
        payload_summary collected;
        summarize_entries(entries, &collected);
        // The total includes the module fixture's own size.
        uint64_t bytes = 0;
        for (const pack_entry& entry : entries) bytes += entry.size;
        EXPECT_EQ(entries.size(), collected.entry_count);
        EXPECT_EQ(bytes, collected.content_bytes);
        EXPECT_EQ(u"app.dll", collected.module_name);
        EXPECT_EQ(r.names_mark, collected.names_kept_stamp);

        // The same entries written out and walked back must give field-for-field the summary the
        // packer built from the list.
        const std::string path = write_payload_file(dir, entries);
        payload_summary walked;
        ASSERT_TRUE(check_payload_file(path, &walked));
        EXPECT_EQ(collected.entry_count, walked.entry_count);
        EXPECT_EQ(collected.content_bytes, walked.content_bytes);
        EXPECT_EQ(collected.module_name, walked.module_name);
        EXPECT_EQ(collected.names_kept_stamp, walked.names_kept_stamp);
    }
}

// The unchecked wrap (tests/support/wrap_unchecked.cpp) takes damaged
// payloads for tests: they are counted as far as the walk goes, and nothing
// is refused.
TEST(payload_summary, an_unchecked_payload_is_counted_as_far_as_it_can_be_walked) {
    scratch_dir dir;
    const std::string not_a_dll = dir.path + "/not_a_dll";
    write_all(not_a_dll, "plain text");
    const std::string other = dir.path + "/other";
    write_all(other, "more");
    // The first entry is plain text named app.dll, which the checked walk refuses.
    const std::string path = write_payload_file(dir, {entry_of(u"app.dll", not_a_dll), entry_of(u"b.txt", other)});
    payload_summary checked;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check_payload_file(path, &checked));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("not the application DLL"));
    payload_summary unchecked;
    EXPECT_TRUE(summarize_unchecked_payload(path, &unchecked));
    // 10 is the length of "plain text", the only entry reached before the walk stops.
    EXPECT_EQ(1u, unchecked.entry_count) << "the walk stops at the first entry, which is no DLL";
    EXPECT_EQ(10u, unchecked.content_bytes);
    EXPECT_EQ(u"app.dll", unchecked.module_name);
    // Even a file that is no payload is summarized successfully, with zero entries.
    write_all(path, "not a payload at all");
    payload_summary foreign;
    EXPECT_TRUE(summarize_unchecked_payload(path, &foreign));
    EXPECT_EQ(0u, foreign.entry_count);
}

TEST(payload_summary, identity_is_the_fnv1a_hash_of_the_payload_bytes) {
    scratch_dir dir;
    struct row {
        std::string bytes;
        const char* identity;
    } const rows[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    // Each payload at an offset of its own, behind other bytes, as in an image.
    const std::string path = dir.path + "/p";
    // The four bytes of "head" come first, which is why the first payload starts at offset 4.
    std::string file = "head";
    for (const row& r : rows) file += r.bytes;
    write_all(path, file);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    uint64_t offset = 4;
    for (const row& r : rows) {
        payload_summary summary;
        ASSERT_TRUE(identify_payload(fd, offset, r.bytes.size(), &summary));
        EXPECT_EQ(r.identity, identity_text(summary.identity)) << r.bytes;
        // Payloads lie end to end, so each starts where the previous one ended.
        offset += r.bytes.size();
    }
    payload_summary beyond;
    testing::internal::CaptureStderr();
    // The offset is now the file's end, so reading 10 more bytes fails and is reported on stderr.
    EXPECT_FALSE(identify_payload(fd, offset, 10, &beyond));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("cannot read the payload back"));
    close(fd);
}

}  // namespace
