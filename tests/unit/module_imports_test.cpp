// The launcher's reader of a module's imports, over images built here byte
// by byte: what it names, and that damaged images end it with false.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "le_put.h"
#include "process/module_imports.h"

namespace {

// A PE image with one section of raw data at file offset 0x200, mapped at
// RVA 0x1000, which holds the import table: one descriptor per name, the
// terminating one, and the names.
struct image_recipe {
    // Each name gets one 20-byte descriptor in list order; an empty list leaves a table holding
    // only the terminator.
    std::vector<std::string> names;
    bool pe32 = false;             // PE32 instead of PE32+
    uint32_t directory_count = 16;  // data directories the optional header declares
    bool no_terminator = false;     // the descriptors run to the section's end
    uint32_t virtual_size = 0;      // 0: the raw size
    uint32_t name_rva_shift = 0;    // added to the first name's RVA
};

// An RVA inside the section is found in the file at RVA - 0x1000 + 0x200.
const uint32_t section_offset = 0x200, section_rva = 0x1000;

// Lays out MZ, e_lfanew 0x40, the PE signature at 0x40, the COFF header at 0x44, the optional
// header at 0x58 and one section header after it; the section's data holds the descriptors and the
// names.
std::vector<unsigned char> build_image(const image_recipe& r) {
    const size_t descriptors = r.names.size() + (r.no_terminator ? 0 : 1);
    size_t names_size = 0;
    for (const std::string& n : r.names) names_size += n.size() + 1;
    // Without a terminator the names come first and the descriptors end
    // the section's data; otherwise the names follow the table.
    const size_t aligned = (descriptors * 20 + names_size + 0x1FF) & ~size_t(0x1FF);
    const uint32_t raw_size = static_cast<uint32_t>(r.no_terminator ? names_size + descriptors * 20 : aligned);
    const size_t names_at = r.no_terminator ? 0 : descriptors * 20;
    const size_t table_at = r.no_terminator ? names_size : 0;
    std::vector<unsigned char> b(section_offset + raw_size, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(&b, 0x3C, 0x40);
    memcpy(&b[0x40], "PE\0\0", 4);
    const size_t coff = 0x44, optional = coff + 20;
    // The data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one,
    // and sixteen 8-byte entries are always written, which fixes the optional header's size.
    const uint32_t directories = r.pe32 ? 96 : 112, optional_size = directories + 16 * 8;
    put16(&b, coff, r.pe32 ? 0x14C : 0x8664);
    put16(&b, coff + 2, 1);
    put16(&b, coff + 16, optional_size);
    put16(&b, optional, r.pe32 ? 0x10B : 0x20B);
    // The declared count sits just before the directories; a count of 1 leaves the import entry,
    // which is directory 1, written but beyond the declared ones.
    put32(&b, optional + directories - 4, r.directory_count);
    // The import entry holds the table's RVA and its size, which counts the terminator when there
    // is one.
    put32(&b, optional + directories + 8, static_cast<uint32_t>(section_rva + table_at));
    put32(&b, optional + directories + 12, static_cast<uint32_t>(descriptors * 20));
    const size_t section = optional + optional_size;
    put32(&b, section + 8, r.virtual_size != 0 ? r.virtual_size : raw_size);
    put32(&b, section + 12, section_rva);
    put32(&b, section + 16, raw_size);
    put32(&b, section + 20, section_offset);
    size_t name_at = names_at;
    for (size_t i = 0; i < r.names.size(); ++i) {
        const size_t descriptor = section_offset + table_at + i * 20;
        // The thunk RVAs 0x2000 and 0x3000 lie outside the only section, yet the well-formed rows
        // expect success.
        put32(&b, descriptor, 0x2000);
        // Only the first name gets the shift; 0x10000 puts it far past the section, so the walk
        // fails before any name is seen.
        put32(&b, descriptor + 12, static_cast<uint32_t>(section_rva + name_at) + (i == 0 ? r.name_rva_shift : 0));
        put32(&b, descriptor + 16, 0x3000);
        memcpy(&b[section_offset + name_at], r.names[i].c_str(), r.names[i].size() + 1);
        name_at += r.names[i].size() + 1;
    }
    return b;
}

// Collects the names the reader hands over, in the order it reports them.
struct walk {
    std::vector<std::string> names;
    size_t stop_after = 0;  // 0: never stop
};

// Returning false once stop_after names are held ends the walk; with stop_after 2 the walk keeps
// a.dll and b.dll and still reports true.
bool collect(const char* name, void* context) {
    walk* w = static_cast<walk*>(context);
    w->names.push_back(name);
    return w->stop_after == 0 || w->names.size() < w->stop_after;
}

}  // namespace

// A damaged entry still lets the names before it reach the visitor, so each row's expected list
// holds what was seen before the failure; endless, for one, shows both names and then false.
TEST(module_imports, names_in_table_order_and_false_for_damage) {
    // longest, at import_name_capacity - 1 characters, is read; too_long is refused after
    // KERNEL32.dll has been seen.
    const std::string longest(import_name_capacity - 1, 'a'), too_long(import_name_capacity, 'a');
    struct row {
        const char* what;
        image_recipe recipe;
        size_t cut_to;  // 0: the whole image
        bool read;
        std::vector<std::string> names;
    };
    image_recipe pe32;
    pe32.pe32 = true;
    pe32.names = {"KERNEL32.dll", "left_out.dll"};
    image_recipe two;
    two.names = {"KERNEL32.dll", "left_out.dll"};
    image_recipe none;
    image_recipe one_directory = two;
    one_directory.directory_count = 1;
    image_recipe endless = two;
    endless.no_terminator = true;
    image_recipe name_outside = two;
    name_outside.name_rva_shift = 0x10000;
    image_recipe control = two;
    control.names = {"KERNEL32.dll", "left\tout.dll"};
    image_recipe empty_name = two;
    empty_name.names = {"KERNEL32.dll", ""};
    image_recipe long_names = two;
    long_names.names = {longest};
    image_recipe longer = two;
    longer.names = {"KERNEL32.dll", too_long};
    image_recipe past_virtual = two;
    past_virtual.virtual_size = 60;  // the descriptors, not the names
    // For the two-name image, the optional header starts at 0x58, its section header at 0x148, and
    // the data at 0x200, so cuts at 0x60, 0x150 and 0x210 fall inside each of these in turn.
    const row rows[] = {
        {"PE32+", two, 0, true, {"KERNEL32.dll", "left_out.dll"}},
        {"PE32", pe32, 0, true, {"KERNEL32.dll", "left_out.dll"}},
        {"no import table", none, 0, true, {}},
        {"no import directory slot", one_directory, 0, true, {}},
        {"a name of the longest length", long_names, 0, true, {longest}},
        {"a table with no end", endless, 0, false, {"KERNEL32.dll", "left_out.dll"}},
        {"a name outside the sections", name_outside, 0, false, {}},
        {"a control character", control, 0, false, {"KERNEL32.dll"}},
        {"an empty name", empty_name, 0, false, {"KERNEL32.dll"}},
        {"a name too long", longer, 0, false, {"KERNEL32.dll"}},
        {"names past the section's virtual size", past_virtual, 0, false, {}},
        {"cut inside the headers", two, 0x60, false, {}},
        {"cut inside the section table", two, 0x150, false, {}},
        {"cut inside the section", two, 0x210, false, {}},
    };
    for (const row& c : rows) {
        std::vector<unsigned char> image = build_image(c.recipe);
        if (c.cut_to != 0) image.resize(c.cut_to);
        walk w;
        EXPECT_EQ(c.read, visit_module_imports(image.data(), image.size(), collect, &w)) << c.what;
        EXPECT_EQ(c.names, w.names) << c.what;
    }
}

// Each row changes one byte of a valid image: the M of MZ, the E of the PE signature at 0x41, or
// the low byte of the optional header's magic at 0x58; the last call gives a size of 0.
TEST(module_imports, no_pe_image_is_read) {
    std::vector<unsigned char> image = build_image(image_recipe());
    struct row {
        const char* what;
        size_t at;
        unsigned char byte;
    } const rows[] = {{"no MZ", 0, 'X'}, {"no PE signature", 0x41, 'X'}, {"an unknown optional header", 0x58, 0x0C}};
    for (const row& c : rows) {
        std::vector<unsigned char> damaged = image;
        damaged[c.at] = c.byte;
        walk w;
        EXPECT_FALSE(visit_module_imports(damaged.data(), damaged.size(), collect, &w)) << c.what;
    }
    walk w;
    EXPECT_FALSE(visit_module_imports(image.data(), 0, collect, &w));
}

TEST(module_imports, the_visitor_stops_the_walk) {
    image_recipe r;
    r.names = {"a.dll", "b.dll", "c.dll"};
    std::vector<unsigned char> image = build_image(r);
    walk w;
    w.stop_after = 2;
    EXPECT_TRUE(visit_module_imports(image.data(), image.size(), collect, &w));
    EXPECT_EQ((std::vector<std::string>{"a.dll", "b.dll"}), w.names);
}

// import_descriptors_most names are all read; one more is refused, but only after the visitor has
// seen import_descriptors_most of them.
TEST(module_imports, a_table_past_the_most_descriptors_is_refused) {
    for (size_t count : {size_t(import_descriptors_most), size_t(import_descriptors_most) + 1}) {
        image_recipe r;
        r.names.assign(count, "x.dll");
        std::vector<unsigned char> image = build_image(r);
        walk w;
        EXPECT_EQ(count == import_descriptors_most, visit_module_imports(image.data(), image.size(), collect, &w))
            << count;
        EXPECT_EQ(std::min(count, size_t(import_descriptors_most)), w.names.size()) << count;
    }
}
