// Executables written from a stub: each part read back by the project's
// PE reader and the inspector's resource and version-record parsers, the
// checksum against the one the linker wrote into the stub, and the parts
// the packer fills in at the places the stub's layout gives them.
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/image/ico_file.h"
#include "ombrix-pack/image/image_writer.h"
#include "ombrix-pack/image/resource_section.h"
#include "ombrix-pack/image/version_resource.h"
#include "resources/image_constants.h"
#include "scratch_dir.h"
#include "tools/pe/pe_checksum.h"
#include "tools/pe/pe_resources.h"
#include "tools/pe/version_record.h"

namespace {

// Every test but the far-kit one reads this stub from the FIXTURE_KIT directory, and the same
// directory supplies the icon and manifest used by sample_resources.
const std::string stub_path = std::string(FIXTURE_KIT) + "/gui.stub";

// The view points into the string's own storage, so the string must outlive every use of the view.
byte_view view_of(const std::string& bytes) { return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}; }

// Recomputes a checksum over a copy of the file with the four bytes at field zeroed, because the
// stored checksum is summed with its own field as zero; leaving the stored value in place would
// feed it into its own sum.
uint32_t checksum_of(const std::string& file, uint64_t field) {
    std::string bytes = file;
    bytes.replace(field, 4, 4, '\0');
    pe_checksum checksum;
    // In uneven pieces, to show that pieces may split a word.
    for (size_t at = 0; at < bytes.size(); at += 4097) {
        // The last piece takes only what remains, e.g. a 10000-byte file is summed as 4097, 4097
        // and 1806 bytes.
        const size_t n = bytes.size() - at < 4097 ? bytes.size() - at : 4097;
        checksum_add(&checksum, reinterpret_cast<const unsigned char*>(bytes.data()) + at, n);
    }
    return checksum_value(checksum);
}

// Non-ASCII letters, quotes, backslashes and an emoji that needs a UTF-16 surrogate pair go
// through every encoding and escaping step; the version's third part, 65535, is the largest a
// 16-bit field holds.
image_texts sample_texts() {
    image_texts texts;
    texts.company = "Ömbrïx \"Test\" Cö \\ Ltd 日本";
    texts.product = "Prödüct 😀 \\";
    texts.internal_name = "tiny-app";
    texts.version = {{2, 5, 65535, 0}};
    return texts;
}

// The expectation inside records a failed icon read on the calling test without aborting it, and
// the resource list is then built from whatever read_ico left.
std::vector<resource_entry> sample_resources() {
    icon_resources icons;
    std::string why;
    EXPECT_TRUE(read_ico(file_bytes(std::string(FIXTURE_KIT) + "/ombrix.ico"), &icons, &why)) << why;
    return image_resources(icons, "", version_resource(sample_texts()), file_bytes(std::string(FIXTURE_KIT) +
                                                                             "/launcher.manifest"));
}

// The image written around payload, with these constants, read back.
std::string write_image(const stub_image& stub, const std::string& payload, image_constants constants) {
    scratch_dir dir;
    const std::string path = dir.path + "/app.exe";
    // The payload is written at its place first; finish_image then writes the rest of the image
    // around it knowing only payload_length, so the bytes must be in place and the length set
    // before that call.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    EXPECT_TRUE(write_at(fd, image_payload_offset(stub), payload.data(), payload.size()));
    constants.payload_length = payload.size();
    EXPECT_TRUE(finish_image(fd, stub, constants, sample_resources()));
    close(fd);
    // The file is read back while dir is still in scope.
    return file_bytes(path);
}

// Checks the packer's checksum routine against the linker's value stored in the stub, so a
// checksum the packer writes is computed the same way.
TEST(image_writer, the_linkers_checksum_is_the_packers) {
    const std::string stub = file_bytes(stub_path);
    pe_image image;
    std::string why;
    ASSERT_EQ(parse_pe_image(view_of(stub), &image, &why), pe_parsed) << why;
    // A zero here would mean the stub carries no checksum, and the comparison below would prove
    // nothing.
    EXPECT_NE(image.checksum, 0u);
    EXPECT_EQ(checksum_of(stub, image.optional_header + optional_checksum), image.checksum);
    pe_checksum odd;
    const unsigned char three[] = {1, 2, 3};
    // An odd length: bytes 1 and 2 form the little-endian word 0x0201, the lone 3 is padded to the
    // word 0x0003, and the length 3 is added last, as the expected value spells out.
    checksum_add(&odd, three, 3);
    EXPECT_EQ(checksum_value(odd), 0x0201u + 0x0003u + 3u);
}

TEST(image_writer, writes_the_stub_around_the_payload_and_the_resources_after_it) {
    stub_image stub;
    std::string why;
    // Fills stub.pe and stub.bytes, which the checks below compare the written file against.
    ASSERT_TRUE(read_stub_image(stub_path, &stub, &why)) << why;
    const std::string payload(70001, 'p');
    const std::string file = write_image(stub, payload, image_constants());
    pe_image image;
    ASSERT_EQ(parse_pe_image(view_of(file), &image, &why), pe_parsed) << why;

    // The stub's sections and headers as the linker made them, but for what
    // the image's own parts change.
    ASSERT_EQ(image.sections.size(), stub.pe.sections.size() + 1);
    // The payload section is the stub's last; the writer appends exactly one section, the
    // resources, after it.
    const size_t payload_index = stub.pe.sections.size() - 1;
    // Everything from the end of the headers up to the payload section's file offset must be the
    // stub's own bytes; the headers themselves may differ, since the writer updates sizes,
    // directories and the checksum there.
    EXPECT_EQ(file.substr(image.size_of_headers, stub.pe.sections[payload_index].raw_offset - image.size_of_headers),
              stub.bytes.substr(image.size_of_headers,
                                stub.pe.sections[payload_index].raw_offset - image.size_of_headers));
    const pe_section& filled = image.sections[payload_index];
    const pe_section& resources = image.sections.back();
    EXPECT_EQ(filled.name, OMBRIX_PAYLOAD_SECTION);
    // The payload section's virtual size covers the constants block at its start plus the payload,
    // here image_constants_size() + 70001.
    EXPECT_EQ(filled.virtual_size, image_constants_size() + payload.size());
    EXPECT_EQ(file.substr(image_payload_offset(stub), payload.size()), payload);
    EXPECT_EQ(resources.name, ".rsrc");
    EXPECT_EQ(resources.characteristics, 0xC0000040u);
    EXPECT_EQ(resources.virtual_address % image.section_alignment, 0u);
    // The resource section must start on a section_alignment boundary at or past the end of the
    // payload section's memory range.
    EXPECT_GE(resources.virtual_address, filled.virtual_address + filled.virtual_size);
    EXPECT_EQ(uint64_t(resources.raw_offset) + resources.raw_size, file.size()) << "nothing after the last section";
    // The image size is the resource section's end rounded up to 4096, e.g. an end at 0x12345
    // gives 0x13000.
    EXPECT_EQ(image.size_of_image, (resources.virtual_address + resources.virtual_size + 4095) / 4096 * 4096);
    EXPECT_EQ(image.directories[directory_resource].address, resources.virtual_address);
    // An empty security directory: the written image carries no certificate table.
    EXPECT_EQ(image.directories[directory_security].size, 0u);
    EXPECT_EQ(image.checksum, checksum_of(file, image.optional_header + optional_checksum));
    // The size of initialized data by the linker's rule: every section that
    // holds some, as stored in the file. The rule gives the stub's own too.
    for (const pe_image* pe : {&stub.pe, &image}) {
        // The linker's rule as this test reads it: the raw sizes of every section with the 0x40
        // flag, summed; running it over the stub too shows the rule matches the linker.
        uint32_t initialized = 0;
        for (const pe_section& s : pe->sections)
            if (s.characteristics & 0x40) initialized += s.raw_size;
        EXPECT_EQ(pe->size_of_initialized_data, initialized);
    }

    std::vector<resource_leaf> leaves;
    // Leaves are compared with sample_resources by position, so the writer must store the
    // resources in the order that list gives.
    ASSERT_TRUE(read_resource_leaves(view_of(file), image, &leaves, &why)) << why;
    const std::vector<resource_entry> expected = sample_resources();
    ASSERT_EQ(leaves.size(), expected.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(leaves[i].type.number, expected[i].type) << i;
        EXPECT_EQ(leaves[i].name.number, expected[i].id) << i;
        EXPECT_EQ(leaves[i].language, 0u) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(leaves[i].data.data), leaves[i].data.size),
                  expected[i].data)
            << i;
    }
    // Two writes from the same inputs must agree byte for byte, so nothing that varies between
    // runs may enter the image.
    EXPECT_EQ(write_image(stub, payload, image_constants()), file) << "the same inputs give the same bytes";
}

// The far kit's stub begins its payload some 26 MB below 2 GiB: the room
// it leaves is exactly what keeps the image below the limit.
TEST(image_writer, the_largest_payload_keeps_the_image_below_2_gib) {
    stub_image stub;
    std::string why;
    ASSERT_TRUE(read_stub_image(std::string(FIXTURE_FAR_KIT) + "/gui.stub", &stub, &why)) << why;
    // room is the largest payload length whose image still fits below image_size_limit once a
    // resource section of this size is added; the section is built only to take its size.
    const uint64_t room = image_payload_room(stub, resource_section(sample_resources(), 0).size());
    ASSERT_GT(room, 1u << 20);
    ASSERT_LT(room, 64u << 20);
    // room must be accepted and room + 1, one byte too many, refused.
    for (uint64_t length : {room, room + 1}) {
        scratch_dir dir;
        const std::string path = dir.path + "/app.exe";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
        const char last = 'p';
        // Writing only the last byte gives the file its full length without writing tens of
        // megabytes of payload.
        ASSERT_TRUE(write_at(fd, image_payload_offset(stub) + length - 1, &last, 1));
        image_constants constants;
        constants.payload_length = length;
        // finish_image reports a refusal on stderr; capturing it lets the test look for the
        // reason.
        testing::internal::CaptureStderr();
        const bool written = finish_image(fd, stub, constants, sample_resources());
        const std::string reported = testing::internal::GetCapturedStderr();
        close(fd);
        if (length > room) {
            EXPECT_FALSE(written);
            EXPECT_NE(reported.find("does not fit"), std::string::npos) << reported;
            continue;
        }
        ASSERT_TRUE(written) << reported;
        pe_image image;
        const std::string file = file_bytes(path);
        ASSERT_EQ(parse_pe_image(view_of(file), &image, &why), pe_parsed) << why;
        EXPECT_LT(uint64_t(image.size_of_image), image_size_limit);
        // At the largest payload, exactly one section_alignment unit is left between the image
        // size and the limit.
        EXPECT_EQ(uint64_t(image.size_of_image) + image.section_alignment, image_size_limit) << "room to spare";
    }
}

TEST(image_writer, the_version_record_reads_back_as_written) {
    const std::string bytes = version_resource(sample_texts());
    version_record record;
    std::string why;
    ASSERT_TRUE(parse_version_record(view_of(bytes), &record, &why)) << why;
    // The first two version parts in one 32-bit value: 2 << 16 | 5 = 0x00020005.
    EXPECT_EQ(record.file_ms, 0x00020005u);
    // The last two parts: 65535 << 16 | 0 = 0xFFFF0000.
    EXPECT_EQ(record.file_ls, 0xFFFF0000u);
    EXPECT_EQ(record.product_ms, record.file_ms);
    EXPECT_EQ(record.product_ls, record.file_ls);
    EXPECT_EQ(record.flags_mask, 0x3Fu);
    EXPECT_EQ(record.os, 4u);
    EXPECT_EQ(record.type, 1u);
    // Pairs in the order the record stores them: FileDescription repeats the product name, both
    // version strings are spelled from the four numbers, and OriginalFilename is internal_name
    // with ".exe".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"CompanyName", "Ömbrïx \"Test\" Cö \\ Ltd 日本"}, {"ProductName", "Prödüct 😀 \\"},
        {"FileDescription", "Prödüct 😀 \\"}, {"ProductVersion", "2.5.65535.0"}, {"FileVersion", "2.5.65535.0"},
        {"OriginalFilename", "tiny-app.exe"}, {"InternalName", "tiny-app"}};
    ASSERT_EQ(record.strings.size(), strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        // Every string sits in the one table whose name is the translation pair 0x0000, 0x04B0
        // written as eight hex digits.
        EXPECT_EQ(record.strings[i].table, "000004b0");
        EXPECT_EQ(record.strings[i].key, strings[i].first);
        EXPECT_EQ(record.strings[i].value, strings[i].second);
    }
    EXPECT_EQ(record.translations, (std::vector<uint16_t>{0x0000, 0x04B0}));
}

// The constants in the rows' order from the section's start: four numbers,
// then the texts, each in its room.
TEST(image_writer, constants_go_where_the_stub_reserved_their_room) {
    image_extraction extraction;
    extraction.folder_template = "{CACHE_DIR}\\x";
    extraction.cached = true;
    extraction.summary.identity = 0x0123456789abcdefull;
    extraction.summary.entry_count = 969;
    extraction.summary.content_bytes = 244700000;
    extraction.summary.module_name = u"m.dll";
    std::string block, why;
    // The third argument of constants_of is the payload length, the first number in the block.
    ASSERT_TRUE(image_constants_bytes(constants_of(sample_texts(), extraction, 12345), &block, &why)) << why;
    ASSERT_EQ(block.size(), image_constants_size());
    // Reads 8 bytes little-endian: the byte at at + 7 is shifted in first, so the byte at at ends
    // as the lowest.
    auto number_at = [&](size_t at) {
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(block[at + i]);
        return value;
    };
    // Reads UTF-16 units, low byte first, up to the first zero unit.
    auto text_at = [&](size_t at) {
        std::u16string text;
        for (; block[at] != 0 || block[at + 1] != 0; at += 2)
            text.push_back(char16_t(static_cast<unsigned char>(block[at]) | static_cast<unsigned char>(block[at + 1]) << 8));
        return text;
    };
    EXPECT_EQ(number_at(0), 12345u);
    EXPECT_EQ(number_at(8), 969u);
    EXPECT_EQ(number_at(16), 244700000u);
    // cached = true is stored as 1 in the fourth number.
    EXPECT_EQ(number_at(24), 1u);
    // The four 8-byte numbers fill bytes 0 to 31, so the texts begin at 32.
    size_t at = 32;
    EXPECT_EQ(text_at(at), u"Ömbrïx \"Test\" Cö \\ Ltd 日本");
    // Each text owns a fixed room counted in UTF-16 units, so the next one starts 2 * room bytes
    // later whatever the text's length.
    at += 2 * OMBRIX_TEXT_ROOM;
    EXPECT_EQ(text_at(at), u"Prödüct 😀 \\");
    at += 2 * OMBRIX_TEXT_ROOM;
    // The three version texts in table order (version_text, file_version_text,
    // product_version_text), all the same spelling.
    for (int i = 0; i < 3; ++i, at += 2 * OMBRIX_VERSION_ROOM) EXPECT_EQ(text_at(at), u"2.5.65535.0");
    EXPECT_EQ(text_at(at), u"{CACHE_DIR}\\x");
    at += 2 * OMBRIX_TEMPLATE_ROOM;
    // The identity is written as 16 lowercase hex digits, two per byte of 0x0123456789abcdef.
    EXPECT_EQ(text_at(at), u"0123456789abcdef");
    at += 2 * OMBRIX_IDENTITY_ROOM;
    EXPECT_EQ(text_at(at), u"m.dll");

    // The default mode's image carries no summary.
    extraction.cached = false;
    // The summary is still set on extraction, yet with cached false the entry count and the cached
    // flag are written as 0.
    ASSERT_TRUE(image_constants_bytes(constants_of(sample_texts(), extraction, 1), &block, &why));
    EXPECT_EQ(number_at(8), 0u);
    EXPECT_EQ(number_at(24), 0u);

    image_constants too_long;
    // A text that fills its whole room is refused, leaving no unit for the zero that ends it, and
    // the reason names the row.
    too_long.extraction_template = std::u16string(OMBRIX_TEMPLATE_ROOM, u'x');
    EXPECT_FALSE(image_constants_bytes(too_long, &block, &why));
    EXPECT_NE(why.find("extraction_template"), std::string::npos) << why;
}

// A layout number names one table of constants: a table changed under the
// same number would let a kit of another version through. A change to the
// table is a new number in resources/image_constants.h and a new row here.
TEST(image_writer, the_layout_number_names_one_table_of_constants) {
    std::string table;
// Renders each row of the X-macro table as one "name kind count" line, in the header's order, so
// any change to a row or its order changes the string.
#define OMBRIX_ROW_TEXT(name, kind, count) table += std::string(#name " " #kind " ") + std::to_string(count) + "\n";
    OMBRIX_IMAGE_CONSTANTS(OMBRIX_ROW_TEXT)
#undef OMBRIX_ROW_TEXT
    const std::map<int, std::string> tables = {
        {1,
         "payload_length number 1\npayload_entry_count number 1\npayload_content_bytes number 1\n"
         "extraction_cached number 1\ncompany_name text 1004\nproduct_name text 1004\nversion_text text 24\n"
         "file_version_text text 24\nproduct_version_text text 24\nextraction_template text 4096\n"
         "payload_identity text 20\napplication_module_name text 1024\n"},
    };
    // A new layout number with no recorded table fails here rather than passing unchecked.
    ASSERT_EQ(1u, tables.count(OMBRIX_CONSTANTS_LAYOUT)) << "no table recorded for layout " << OMBRIX_CONSTANTS_LAYOUT;
    EXPECT_EQ(tables.at(OMBRIX_CONSTANTS_LAYOUT), table)
        << "the table of constants changed under layout " << OMBRIX_CONSTANTS_LAYOUT << ": give it the next number";
}

// Each row corrupts a copy of the real stub in one way, writes it out, and expects read_stub_image
// to refuse it with a reason containing the row's text.
TEST(image_writer, refuses_what_is_no_stub) {
    scratch_dir dir;
    const std::string stub = file_bytes(stub_path);
    pe_image image;
    std::string why;
    ASSERT_EQ(parse_pe_image(view_of(stub), &image, &why), pe_parsed);
    const pe_section& last = image.sections.back();
    struct row {
        const char* what;
        std::string bytes;
        const char* why;
    };
    // longer appends 512 zero bytes after the last section.
    std::string filled = stub, longer = stub + std::string(512, '\0'), renamed = stub;
    // A nonzero byte in the payload section's file data makes it look already filled, so a packed
    // executable is not taken for a stub.
    filled[last.raw_offset + 3] = 1;
    // Section headers are 40 bytes each; offset + 1 is the second character of the last section's
    // name.
    renamed[image.section_table + (image.sections.size() - 1) * 40 + 1] = 'X';
    // The block's layout number, its last 8 bytes: 0 in a kit from before
    // layouts were numbered, another number in a kit of another version.
    std::string unnumbered = stub, other_layout = stub;
    // The layout number is the last 8 bytes of the section's virtual size, little-endian, so its
    // low byte is at layout_at.
    const size_t layout_at = last.raw_offset + last.virtual_size - 8;
    // Also shows the current layout number fits in that one low byte.
    ASSERT_EQ(OMBRIX_CONSTANTS_LAYOUT, static_cast<unsigned char>(stub[layout_at])) << "the stub's layout number";
    for (int i = 0; i < 8; ++i) unnumbered[layout_at + i] = 0;
    // Only the low byte changes, giving a layout number 6 above this packer's.
    other_layout[layout_at] = static_cast<char>(OMBRIX_CONSTANTS_LAYOUT + 6);
    const std::string ours = "this ombrix-pack writes layout " + std::to_string(OMBRIX_CONSTANTS_LAYOUT);
    const std::string as_unnumbered = "constants block is of layout 0, and " + ours;
    const std::string as_other = "constants block is of layout " + std::to_string(OMBRIX_CONSTANTS_LAYOUT + 6) +
                                 ", and " + ours + ": the kit belongs to another version";
    const row rows[] = {
        {"a kit from before layouts were numbered", unnumbered, as_unnumbered.c_str()},
        {"a kit of another layout", other_layout, as_other.c_str()},
        {"a packed executable", filled, "filled in"},
        {"data after the last section", longer, "data follows"},
        {"another last section", renamed, "not .payload"},
        {"no PE image", "MZ but nothing else", "PE"},
    };
    for (const row& r : rows) {
        // Every row reuses one path; "wb" truncates the previous row's bytes.
        const std::string path = dir.path + "/stub";
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(r.bytes.data(), 1, r.bytes.size(), file);
        fclose(file);
        stub_image read;
        EXPECT_FALSE(read_stub_image(path, &read, &why)) << r.what;
        EXPECT_NE(why.find(r.why), std::string::npos) << r.what << ": " << why;
    }
}

TEST(image_writer, icon_groups_name_each_image_in_file_order) {
    // Two images; the second's plane and bit counts left zero, as some
    // tools write them, which the group fills in as the resource compiler
    // does.
    std::string ico = std::string("\0\0\1\0\2\0", 6);
    const std::string first = "AAAA", second = "BBBBBB";
    // Builds a 16-byte ICO directory entry: width twice (width and height), colors, a zero, planes
    // and bits as 16-bit little-endian values, then size and offset as 32-bit little-endian.
    auto entry = [](unsigned width, unsigned colors, unsigned planes, unsigned bits, uint32_t size, uint32_t offset) {
        std::string e;
        e += char(width), e += char(width), e += char(colors), e += '\0';
        e += char(planes), e += '\0', e += char(bits), e += '\0';
        for (int i = 0; i < 4; ++i) e += char((size >> (8 * i)) & 0xFF);
        for (int i = 0; i < 4; ++i) e += char((offset >> (8 * i)) & 0xFF);
        return e;
    };
    // The 6-byte header and two 16-byte entries end at 38, so the 4-byte first image sits at 38
    // and the 6-byte second at 42, making a 48-byte file.
    ico += entry(16, 0, 1, 32, 4, 38) + entry(32, 16, 0, 0, 6, 42) + first + second;
    icon_resources icons;
    std::string why;
    ASSERT_TRUE(read_ico(ico, &icons, &why)) << why;
    EXPECT_EQ(icons.images, (std::vector<std::string>{first, second}));
    // A group entry keeps the first 12 bytes of the file's entry, drops the offset and adds a
    // 2-byte id, 1 and 2 in file order; the second carries planes 1 and bit count 4 for its 16
    // colors where the file gave zeros.
    const std::string group = std::string("\0\0\1\0\2\0", 6) + entry(16, 0, 1, 32, 4, 0).substr(0, 12) +
                              std::string("\1\0", 2) + entry(32, 16, 1, 4, 6, 0).substr(0, 12) +
                              std::string("\2\0", 2);
    EXPECT_EQ(icons.group, group);
    // Cutting the file at 45 bytes leaves the second image, bytes 42 to 47, short, so the reason
    // names image 2.
    EXPECT_FALSE(read_ico(ico.substr(0, 45), &icons, &why));
    EXPECT_NE(why.find("image 2"), std::string::npos) << why;
}

}  // namespace
