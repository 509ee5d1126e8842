// Malformed input never crashes the PE reader: every damaged image either
// gives a report or a one-line error. Built with address and undefined-
// behaviour sanitizers, so any read outside the buffer aborts the test.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/test_support.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/pe_resources.h"
#include "tools/pe-inspect/report.h"

namespace {

// Converts the file's bytes to a vector. A missing or unreadable file gives an empty vector, which
// the callers' size assertions then reject.
std::vector<uint8_t> load(const char* path) {
    std::string bytes = read_file(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Returns true when the report succeeded; a failure must carry a reason.
bool report_or_reason(const uint8_t* data, size_t size) {
    std::string report, error;
    bool ok = build_report(byte_view{data, size}, &report, &error);
    // The check sits in the helper so every call site enforces it. A success may leave error
    // untouched, but a failure with an empty reason fails the test and names the size that caused
    // it.
    EXPECT_TRUE(ok || !error.empty()) << "failure without a reason at size " << size;
    return ok;
}

std::vector<uint8_t> garbage(uint32_t seed, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        // Each byte comes from one linear congruential step of seed, and only the top byte is kept
        // because the low bits of such a generator repeat with short periods. The same seed always
        // yields the same bytes.
        seed = seed * 1664525u + 1013904223u;
        b = (uint8_t)(seed >> 24);
    }
    return bytes;
}

// Where the resource tree starts in the file, where the last resource's
// data ends, and each leaf's byte range.
struct layout {
    size_t tree_offset;
    size_t resources_end;
    std::vector<std::pair<size_t, size_t>> leaves;
};

layout find_layout(const std::vector<uint8_t>& file) {
    // resources_end starts at zero and grows to the largest leaf end, so leaves in any order give
    // the furthest byte.
    layout out{0, 0, {}};
    byte_view view{file.data(), file.size()};
    pe_image image;
    std::string error;
    // EXPECT rather than ASSERT: a parse failure is reported with its reason, and the function
    // still returns a layout.
    EXPECT_EQ(parse_pe_image(view, &image, &error), pe_parsed) << error;
    byte_view tree;
    EXPECT_TRUE(view_from_rva(view, image, image.directories[directory_resource].address, &tree));
    // These offsets come from pointer subtraction, which gives a file offset only while tree and
    // each leaf view point into file's own buffer.
    out.tree_offset = (size_t)(tree.data - file.data());
    std::vector<resource_leaf> leaves;
    EXPECT_TRUE(read_resource_leaves(view, image, &leaves, &error)) << error;
    for (const resource_leaf& leaf : leaves) {
        size_t at = (size_t)(leaf.data.data - file.data());
        out.leaves.push_back({at, leaf.data.size});
        if (at + leaf.data.size > out.resources_end) out.resources_end = at + leaf.data.size;
    }
    return out;
}

TEST(pe_inspect_robustness, every_truncation_reports_or_fails_cleanly) {
    for (const char* path : {OMBRIX_TINY_EXE, OMBRIX_SIGNED_EXE}) {
        std::vector<uint8_t> file = load(path);
        ASSERT_GT(file.size(), 4096u) << path;
        EXPECT_TRUE(report_or_reason(file.data(), file.size())) << path;
        layout where = find_layout(file);
        // Every length below 4096 is tried, then every 97th: 4095 goes to 4096, then 4193, 4290
        // and so on, which bounds the run time on larger images.
        for (size_t size = 0; size < file.size(); size += size < 4096 ? 1 : 97) {
            bool ok = report_or_reason(file.data(), size);
            // Cut inside the resources, nothing can be reported.
            if (size > where.tree_offset && size < where.resources_end) {
                EXPECT_FALSE(ok) << path << " cut at " << size;
            }
        }
    }
}

TEST(pe_inspect_robustness, damaged_bytes_in_every_parsed_structure) {
    std::vector<uint8_t> file = load(OMBRIX_TINY_EXE);
    ASSERT_GT(file.size(), 4096u);
    layout where = find_layout(file);
    // Each range is a start offset and a byte count: the first 1024 bytes of the file and the
    // first 1024 bytes of the resource tree.
    std::vector<std::pair<size_t, size_t>> ranges = {{0, 1024}, {where.tree_offset, 1024}};
    // Whole version, manifest and group records; the headers of the images.
    for (const std::pair<size_t, size_t>& leaf : where.leaves)
        ranges.push_back({leaf.first, leaf.second < 1400 ? leaf.second : 64});
    for (const std::pair<size_t, size_t>& range : ranges) {
        // The size bound stops a range that runs past the end of the file from writing outside the
        // vector.
        for (size_t at = range.first; at < range.first + range.second && at < file.size(); ++at) {
            uint8_t original = file[at];
            // original ^ 1 flips only the lowest bit. When original already equals one of the
            // fixed values, that write just repeats it.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80), uint8_t(original ^ 1)}) {
                file[at] = value;
                // The result is ignored because a damaged byte may still parse. Only a failure
                // without a reason, or a sanitizer abort, fails here.
                report_or_reason(file.data(), file.size());
            }
            // Restoring the byte keeps every trial to a single damaged byte in an otherwise intact
            // file.
            file[at] = original;
        }
    }
}

TEST(pe_inspect_robustness, random_bytes_behind_valid_looking_headers) {
    std::vector<uint8_t> file = load(OMBRIX_TINY_EXE);
    ASSERT_GT(file.size(), 4096u);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::vector<uint8_t> noise = garbage(seed, 8192);
        // First the pure noise is tried, then the same buffer with a real header prefix.
        report_or_reason(noise.data(), noise.size());
        // Real DOS, COFF and optional headers, random section table onward.
        size_t keep = 0x80 + 24 + 240 - (seed % 64) * 4;
        // keep is at most 392, so file, which is larger than 4096 bytes, always holds these bytes.
        for (size_t i = 0; i < keep; ++i) noise[i] = file[i];
        report_or_reason(noise.data(), noise.size());
    }
}

struct bad_file {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST(pe_inspect_robustness, command_line_fails_with_one_error_line) {
    std::vector<uint8_t> file = load(OMBRIX_TINY_EXE);
    ASSERT_GT(file.size(), 4096u);
    layout where = find_layout(file);
    std::vector<uint8_t> pe32 = file;
    // Reads the little-endian 32-bit value at 0x3C, the PE header's file offset stored in the DOS
    // header.
    uint32_t pe = pe32[0x3C] | pe32[0x3D] << 8 | pe32[0x3E] << 16 | (uint32_t)pe32[0x3F] << 24;
    // Stores 0x010B, the PE32 magic, in the optional header's first two bytes, which start 24
    // bytes after the PE header.
    pe32[pe + 24] = 0x0B;
    pe32[pe + 24 + 1] = 0x01;
    std::string text = "This is not a program.\n";
    std::vector<uint8_t> mz_garbage = garbage(7, 4096);
    mz_garbage[0] = 'M';
    mz_garbage[1] = 'Z';
    // Each row becomes a file that the command-line tool must refuse. The truncated rows cut a
    // real image inside its DOS header, its section table and its resource tree.
    const bad_file table[] = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"mz-only", {'M', 'Z'}},
        {"garbage", garbage(3, 4096)},
        {"mz-then-garbage", mz_garbage},
        {"truncated-dos-header", std::vector<uint8_t>(file.begin(), file.begin() + 64)},
        {"truncated-section-table", std::vector<uint8_t>(file.begin(), file.begin() + pe + 24 + 240 + 20)},
        {"truncated-in-resources", std::vector<uint8_t>(file.begin(), file.begin() + where.tree_offset + 100)},
        {"pe32-not-pe32-plus", pe32},
    };
    for (const bad_file& row : table) {
        // The row name makes each scratch path distinct, so no row's file overwrites another's.
        std::string path = std::string(OMBRIX_SCRATCH) + "/bad-" + row.name + ".exe";
        ASSERT_TRUE(write_file(path, std::string(row.bytes.begin(), row.bytes.end()))) << path;
        std::string output;
        int exit_code;
        run_command(shell_word(OMBRIX_PE_INSPECT) + " " + shell_word(path), &output, &exit_code);
        EXPECT_EQ(exit_code, 1) << row.name;
        // compare returns 0 only when output starts with "error: ", so this check also rejects
        // empty output.
        EXPECT_EQ(output.compare(0, 7, "error: "), 0) << row.name << ": " << output;
        // The first line break must be the last character, so the error is exactly one line. Empty
        // output would pass this check on its own, because size() - 1 then wraps to npos.
        EXPECT_EQ(output.find('\n'), output.size() - 1) << row.name << ": " << output;
    }
    std::string output;
    int exit_code;
    // A path that does not exist must fail the same way, with exit code 1 and the error prefix.
    run_command(shell_word(OMBRIX_PE_INSPECT) + " " + shell_word(std::string(OMBRIX_SCRATCH) + "/no-such.exe"),
                &output, &exit_code);
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(output.compare(0, 7, "error: "), 0) << output;
}

}  // namespace
