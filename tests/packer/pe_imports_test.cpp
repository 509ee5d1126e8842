// The import reader on DLLs from the cross compiler, on hand-damaged copies
// of them and on every cut and every damaged byte of their headers and
// import table: it never reads outside the image, always ends, and never
// returns a wrong list.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exact_bytes.h"
#include "le_put.h"
#include "tools/pe/pe_imports.h"

namespace {

std::vector<unsigned char> read_fixture(const char* path) {
    std::vector<unsigned char> bytes;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

struct reading {
    bool ok;
    std::vector<std::string> names;
    std::string why;
};

// On a buffer of exactly the image's size: under the sanitizers
// (scripts/sanitize.sh), a read past its end fails the test.
reading read_imports(const std::vector<unsigned char>& bytes) {
    exact_bytes file(bytes);
    reading result;
    pe_image image;
    result.ok = parse_pe_image(file.view(), &image, &result.why) == pe_parsed &&
                read_import_names(file.view(), image, &result.names, &result.why);
    return result;
}

const std::vector<std::string> naive_imports = {"KERNEL32.dll", "msvcrt.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll"};

// Where the fixture keeps its import table: its file offset and the
// offset just past the last import name.
struct import_layout {
    uint64_t directory_entry;  // file offset of the import directory's RVA field
    uint64_t table;            // file offset of the first descriptor
    uint64_t names_end;
    uint32_t code_rva;         // the first section (code), far longer than a name
    uint64_t code;
};

import_layout locate_imports(const std::vector<unsigned char>& bytes) {
    const byte_view file = {bytes.data(), bytes.size()};
    pe_image image;
    std::string why;
    import_layout layout = {0, 0, 0, 0, 0};
    EXPECT_EQ(parse_pe_image(file, &image, &why), pe_parsed);
    const uint32_t rva = image.directories[directory_import].address;
    byte_view table;
    EXPECT_TRUE(view_from_rva(file, image, rva, &table));
    layout.table = static_cast<uint64_t>(table.data - file.data);
    layout.directory_entry = image.directories_at + 8 * directory_import;
    layout.code_rva = image.sections[0].virtual_address;
    layout.code = image.sections[0].raw_offset;
    for (uint64_t at = layout.table;; at += 20) {
        uint32_t name_rva;
        byte_view name;
        if (!read_u32(file, at + 12, &name_rva) || name_rva == 0) break;
        EXPECT_TRUE(view_from_rva(file, image, name_rva, &name));
        uint64_t end = static_cast<uint64_t>(name.data - file.data);
        while (end < bytes.size() && bytes[end] != 0) ++end;
        if (end + 1 > layout.names_end) layout.names_end = end + 1;
    }
    return layout;
}

TEST(pe_imports, reads_dlls_from_the_cross_compiler) {
    const reading naive = read_imports(read_fixture(FIXTURE_NAIVE_DLL));
    EXPECT_TRUE(naive.ok) << naive.why;
    EXPECT_EQ(naive.names, naive_imports);
    const reading app = read_imports(read_fixture(FIXTURE_RUN_CODE_DLL));
    EXPECT_TRUE(app.ok) << app.why;
    EXPECT_TRUE(app.names.empty());
    const reading text = read_imports(read_fixture(FIXTURE_NOT_A_PE));
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(text.why, "it has no PE signature");
}

TEST(pe_imports, refuses_damaged_tables) {
    const std::vector<unsigned char> whole = read_fixture(FIXTURE_NAIVE_DLL);
    ASSERT_FALSE(whole.empty());
    const import_layout layout = locate_imports(whole);
    struct damage_case {
        const char* what;
        void (*damage)(std::vector<unsigned char>*, const import_layout&);
        bool ok;
        const char* why;  // a part of it
    } const cases[] = {
        {"no import directory", [](std::vector<unsigned char>* b, const import_layout& l) { put32(b, l.directory_entry, 0); },
         true, ""},
        {"directory in no section",
         [](std::vector<unsigned char>* b, const import_layout& l) { put32(b, l.directory_entry, 0x7FFFFF00); }, false,
         "outside the file"},
        {"name outside every section",
         [](std::vector<unsigned char>* b, const import_layout& l) { put32(b, l.table + 12, 0x7FFFFF00); }, false,
         "import name lies outside"},
        {"name empty",
         [](std::vector<unsigned char>* b, const import_layout& l) {
             put32(b, l.table + 12, 0);  // RVA 0: the headers, which no section holds
         },
         false, "import name lies outside"},
        {"name with a control character",
         [](std::vector<unsigned char>* b, const import_layout& l) { (*b)[l.names_end - 3] = 0x07; }, false,
         "control character"},
        {"name without an end",
         [](std::vector<unsigned char>* b, const import_layout& l) {
             for (uint64_t at = l.code; at < l.code + 300; ++at) (*b)[at] = 'x';
             put32(b, l.table + 12, l.code_rva);
         },
         false, "longer than 260"},
        {"table without an end",
         [](std::vector<unsigned char>* b, const import_layout& l) {
             // Every descriptor from the first on names the first DLL,
             // up to the end of the section's data.
             uint32_t name_rva = 0;
             for (int i = 0; i < 4; ++i) name_rva |= uint32_t((*b)[l.table + 12 + i]) << (8 * i);
             for (uint64_t at = l.table; at + 20 <= b->size(); at += 20) {
                 put32(b, at, 1);
                 put32(b, at + 12, name_rva);
                 put32(b, at + 16, 1);
             }
         },
         false, "import"},
    };
    for (const damage_case& c : cases) {
        std::vector<unsigned char> bytes = whole;
        c.damage(&bytes, layout);
        const reading got = read_imports(bytes);
        EXPECT_EQ(got.ok, c.ok) << c.what << ": " << got.why;
        EXPECT_NE(got.why.find(c.why), std::string::npos) << c.what << ": " << got.why;
        if (got.ok) {
            EXPECT_TRUE(got.names.empty()) << c.what;
        }
    }
}

// Cut anywhere before the last name ends, the table is refused; cut after,
// it reads whole.
TEST(pe_imports, refuses_every_cut_of_the_table) {
    const std::vector<unsigned char> whole = read_fixture(FIXTURE_NAIVE_DLL);
    ASSERT_FALSE(whole.empty());
    const import_layout layout = locate_imports(whole);
    for (uint64_t size = 0; size <= layout.names_end + 64 && size <= whole.size(); ++size) {
        const reading got = read_imports(std::vector<unsigned char>(whole.begin(), whole.begin() + size));
        if (size < layout.names_end) {
            EXPECT_FALSE(got.ok) << "size " << size;
            EXPECT_FALSE(got.why.empty()) << "size " << size;
        } else {
            EXPECT_TRUE(got.ok) << "size " << size << ": " << got.why;
            EXPECT_EQ(got.names, naive_imports) << "size " << size;
        }
    }
}

// Any byte of the headers, the section table or the import table damaged:
// the reader ends without reading outside the image, and whatever it
// returns is a list of sound names.
TEST(pe_imports, survives_any_damaged_byte) {
    const std::vector<unsigned char> whole = read_fixture(FIXTURE_NAIVE_DLL);
    ASSERT_FALSE(whole.empty());
    const import_layout layout = locate_imports(whole);
    std::vector<uint64_t> offsets;
    for (uint64_t at = 0; at < 0x400 && at < whole.size(); ++at) offsets.push_back(at);
    for (uint64_t at = layout.table; at < layout.names_end; ++at) offsets.push_back(at);
    for (uint64_t at : offsets) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<unsigned char> bytes = whole;
            bytes[at] = value;
            const reading got = read_imports(bytes);
            if (!got.ok) {
                EXPECT_FALSE(got.why.empty()) << "byte " << at << " = " << int(value);
                continue;
            }
            for (const std::string& name : got.names) {
                EXPECT_FALSE(name.empty());
                EXPECT_LE(name.size(), size_t(pe_import_name_limit));
                for (char c : name) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
            }
        }
    }
}

}  // namespace
