// The kit's link recipe as the packer reads it: the settings, their order,
// the refusals with their reasons, the recipe the project ships, and the
// payload object's form filled in.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrix-pack/link_recipe.h"
#include "ombrix-pack/payload_source.h"

namespace {

// Empty when the file cannot be opened, so a missing recipe fails the parse with a reason instead
// of crashing the test.
std::string read_text(const char* path) {
    std::string text;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

const char minimal[] = "compiler cc\nresource-compiler rc\nlink-file a.o\n";

TEST(parse_link_recipe, keeps_every_setting_in_order_and_skips_comments) {
    // A setting's value is the rest of the line after the first space, so "compiler cc -posix"
    // keeps "cc -posix"; repeated settings gather in file order, and the last line is read without
    // a trailing newline.
    const std::string text =
        "# a comment\n\ncompiler cc -posix\nresource-compiler rc\nresource-flag -O\nresource-flag coff\n"
        "link-flag -s\n# between\nlink-flag -Xlinker\nlink-flag 1048576,4096\nlink-file main.o\n"
        "link-file lib.a\nlibrary shell32\nlibrary kernel32";
    link_recipe recipe;
    std::string why;
    ASSERT_TRUE(parse_link_recipe(text, &recipe, &why)) << why;
    EXPECT_EQ(recipe.compiler, "cc -posix");
    EXPECT_EQ(recipe.resource_compiler, "rc");
    EXPECT_EQ(recipe.resource_flags, (std::vector<std::string>{"-O", "coff"}));
    EXPECT_EQ(recipe.link_flags, (std::vector<std::string>{"-s", "-Xlinker", "1048576,4096"}));
    EXPECT_EQ(recipe.link_files, (std::vector<std::string>{"main.o", "lib.a"}));
    EXPECT_EQ(recipe.libraries, (std::vector<std::string>{"shell32", "kernel32"}));
}

TEST(parse_link_recipe, refuses_what_it_cannot_run_and_says_why) {
    // Missing settings are named in the order compiler, resource-compiler, link-file, so empty
    // text reports the compiler; a leading space makes the setting name empty; a link-file must be
    // a plain name, with no "..", no absolute path.
    struct refusal {
        std::string text;
        const char* reason;
    } const cases[] = {
        {"", "no compiler"},
        {"compiler cc\nlink-file a.o\n", "no resource-compiler"},
        {"compiler cc\nresource-compiler rc\n", "no link-file"},
        {std::string(minimal) + "linker ld\n", "line 4: unknown setting 'linker'"},
        {std::string(minimal) + "link-flag\n", "line 4: link-flag has no value"},
        {std::string(minimal) + "link-flag \n", "line 4: link-flag has no value"},
        {std::string(minimal) + " link-flag -s\n", "line 4: unknown setting ''"},
        {std::string(minimal) + "compiler other\n", "line 4: a second compiler"},
        {std::string(minimal) + "resource-compiler other\n", "line 4: a second resource-compiler"},
        {std::string(minimal) + "link-file ../outside.a\n", "line 4: link-file '../outside.a' is not a file name"},
        {std::string(minimal) + "link-file /usr/lib/x.a\n", "is not a file name inside the kit"},
        {std::string(minimal) + "link-file ..\n", "is not a file name inside the kit"},
    };
    for (const refusal& c : cases) {
        link_recipe recipe;
        std::string why;
        EXPECT_FALSE(parse_link_recipe(c.text, &recipe, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    }
}

// The recipe the kit ships parses, and links the entry object from the kit;
// what its flags make of an image, the image and packaging tests check.
TEST(parse_link_recipe, the_projects_recipe_is_readable_and_links_the_entry) {
    link_recipe recipe;
    std::string why;
    // OMBRIX_LINK_RECIPE names the recipe the project ships; read_text gives empty text if it is
    // absent, and the parse then fails.
    ASSERT_TRUE(parse_link_recipe(read_text(OMBRIX_LINK_RECIPE), &recipe, &why)) << why;
    EXPECT_FALSE(recipe.link_flags.empty());
    // The entry object must be linked exactly once.
    EXPECT_EQ(std::count(recipe.link_files.begin(), recipe.link_files.end(), "launcher_main.o"), 1);
}

TEST(fill_payload_template, escapes_the_path_inside_the_assembler_string) {
    const struct fill_case {
        std::string path;
        const char* expected;
    } cases[] = {
        {"payload.bin", ".incbin \"payload.bin\"\n"},
        {"a \"b\"\\c", ".incbin \"a \\042b\\042\\134c\"\n"},
        {"\xC3\xA9\n", ".incbin \"\\303\\251\\012\"\n"},
    };
    // A quote and a backslash become the octal escapes \042 and \134, and so do bytes outside
    // printable ASCII: é's UTF-8 bytes 0xC3 0xA9 become \303\251 and a newline \012.
    for (const fill_case& c : cases) {
        std::string source, why;
        ASSERT_TRUE(fill_payload_template(".incbin \"@PAYLOAD_PATH@\"\n", c.path, &source, &why)) << why;
        EXPECT_EQ(source, c.expected);
    }
    // A placeholder that is missing or given twice is refused with the same reason.
    for (const char* bad : {".incbin \"x\"\n", "@PAYLOAD_PATH@ @PAYLOAD_PATH@"}) {
        std::string source, why;
        EXPECT_FALSE(fill_payload_template(bad, "p", &source, &why)) << bad;
        EXPECT_NE(why.find("exactly once"), std::string::npos) << why;
    }
}

// The shipped form declares what the launcher reads (payload/payload_data.h).
TEST(fill_payload_template, the_projects_form_defines_the_payload_and_its_length) {
    std::string source, why;
    ASSERT_TRUE(fill_payload_template(read_text(OMBRIX_PAYLOAD_TEMPLATE), "payload.bin", &source, &why)) << why;
    // The symbols the launcher links against; payload_length is left to the assembler as the end
    // label minus the start.
    for (const char* line : {".section .rdata,\"dr\"", ".globl payload_bytes", "payload_bytes:",
                             ".incbin \"payload.bin\"", ".globl payload_length", "payload_length:",
                             ".quad payload_end - payload_bytes"})
        EXPECT_NE(source.find(line), std::string::npos) << line;
}

}  // namespace
