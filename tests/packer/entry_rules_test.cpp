// The rules that turn Linux file names into archive names: UTF-8 decoding,
// the refusals with their reasons, and the clashes Windows would see.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrix-pack/common/case_fold.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/inputs/entry_names.h"

namespace {

// The four-byte cases check surrogate-pair output, including U+10FFFF as DBFF DFFF. The refused
// cases cover lone continuation bytes, overlong forms, encoded surrogates, values past U+10FFFF
// and truncated sequences.
TEST(utf8_to_utf16, decodes_well_formed_and_refuses_the_rest) {
    struct utf8_case {
        std::string text;
        bool valid;
        std::u16string expected;
    } const cases[] = {
        {"", true, u""},
        {"a.txt", true, u"a.txt"},
        {"\xC3\xA9", true, u"\u00E9"},
        {"\xE2\x82\xAC", true, u"\u20AC"},
        {"\xF0\x9F\x98\x80", true, u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", true, u"\xDBFF\xDFFF"},
        {"\xFF", false, u""},
        {"\x80", false, u""},
        {"\xC0\xAF", false, u""},              // overlong '/'
        {"\xE0\x80\xAF", false, u""},          // overlong '/'
        {"\xED\xA0\x80", false, u""},          // a surrogate
        {"\xF4\x90\x80\x80", false, u""},      // above U+10FFFF
        {"\xE2\x82", false, u""},              // cut short
        {"a\xC3", false, u""},                 // cut short at the end
        {"\xC3\x28", false, u""},              // continuation missing
    };
    // Output is compared only for valid input, so what out holds after a refusal is not checked.
    for (const utf8_case& c : cases) {
        std::u16string out;
        EXPECT_EQ(utf8_to_utf16(c.text, &out), c.valid) << printable_path(c.text);
        if (c.valid) {
            EXPECT_EQ(out, c.expected) << c.text;
        }
    }
}

TEST(fold_case_unit, upper_cases_pairs_and_leaves_the_rest) {
    // Each pair is an input and its expected fold. Lowercase Latin, Latin-1, Latin Extended-A,
    // Greek and Cyrillic letters map to capitals, including U+00FF to U+0178 and final sigma to
    // capital sigma. Sharp s, the division sign, capitals, punctuation and a lone high surrogate
    // come back unchanged.
    const char16_t pairs[][2] = {
        {u'a', u'A'},       {u'z', u'Z'},       {u'A', u'A'},       {u'_', u'_'},       {u'\\', u'\\'},
        {0x00E9, 0x00C9},   {0x00FE, 0x00DE},   {0x00FF, 0x0178},   {0x00DF, 0x00DF},   {0x00F7, 0x00F7},
        {0x0101, 0x0100},   {0x0100, 0x0100},   {0x0142, 0x0141},   {0x0141, 0x0141},   {0x017E, 0x017D},
        {0x03C3, 0x03A3},   {0x03C2, 0x03A3},   {0x044F, 0x042F},   {0x0451, 0x0401},   {0xD83D, 0xD83D},
    };
    for (const auto& pair : pairs) {
        // The int casts print numbers rather than char16_t, and on failure the input is shown in
        // hex.
        EXPECT_EQ(int(fold_case_unit(pair[0])), int(pair[1])) << std::hex << int(pair[0]);
    }
}

struct name_case {
    std::vector<std::string> components;
    const char* reason;  // nullptr: the name is accepted
};

TEST(make_entry, accepts_safe_names_and_says_why_others_are_refused) {
    // Four 250-unit components, a 20-unit file name and four joining backslashes make 1000 + 20 +
    // 4 = 1024 UTF-16 units, one above the limit the expected message names.
    const std::string long_component(250, 'x');
    const name_case cases[] = {
        {{"app.dll"}, nullptr},
        {{"sub", "d\xC3\xA9j\xC3\xA0 vu", "x.txt"}, nullptr},
        {{".hidden"}, nullptr},
        {{"con"}, "is a Windows device name"},
        {{"data", "NUL.txt"}, "is a Windows device name"},
        {{"lpt9.log"}, "is a Windows device name"},
        {{"a:b"}, "':'"},
        {{"why?"}, "'?'"},
        {{"tab\there"}, "control character U+0009"},
        {{"trailing."}, "ends in a dot"},
        {{"dir ", "x"}, "ends in a blank"},
        {{"back\\slash"}, "backslash"},
        {{"bad\xFF"}, "not valid UTF-8"},
        {{long_component, long_component, long_component, long_component, "abcdefghijklmnopqrst"},
         "1024 UTF-16 units long, above the limit of 1023"},
    };
    for (const name_case& c : cases) {
        pack_entry entry;
        // Refusal reasons go to standard error. Capturing it lets each case check that a refused
        // name says why and that an accepted name prints nothing.
        testing::internal::CaptureStderr();
        const bool made = make_entry(c.components, "/in/path", &entry);
        const std::string message = testing::internal::GetCapturedStderr();
        const std::string shown = c.components.back();
        if (c.reason == nullptr) {
            EXPECT_TRUE(made) << shown << ": " << message;
            EXPECT_TRUE(message.empty()) << message;
        } else {
            EXPECT_FALSE(made) << shown;
            // rfind at position 0 tests for a prefix: the message must begin with "error: "
            // followed by the input path given to make_entry.
            EXPECT_EQ(message.rfind("error: /in/path", 0), 0u) << message;
            // Only a fragment of the reason is matched, so the rest of its wording may change.
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(make_entry, splits_directories_from_the_file_name) {
    pack_entry entry;
    ASSERT_TRUE(make_entry({"a", "b b", "c.txt"}, "/in/a/b b/c.txt", &entry));
    // Components are joined with backslashes into the archive name, while the directories and the
    // last component are also kept apart.
    EXPECT_EQ(entry.name, u"a\\b b\\c.txt");
    EXPECT_EQ(entry.directories, (std::vector<std::u16string>{u"a", u"b b"}));
    EXPECT_EQ(entry.file_name, u"c.txt");
}

// Splits a backslash-joined name back into components, so "sub\\c\\d" gives sub, c and d. The test
// fails if make_entry refuses the name itself.
pack_entry entry_named(const char* name) {
    std::vector<std::string> components;
    std::string text(name);
    size_t start = 0, cut;
    while ((cut = text.find('\\', start)) != std::string::npos) {
        components.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    components.push_back(text.substr(start));
    pack_entry entry;
    EXPECT_TRUE(make_entry(components, std::string("/in/") + name, &entry)) << name;
    return entry;
}

TEST(check_name_clashes, refuses_names_equal_without_regard_to_case) {
    // The accepted case mixes sub and Sub as directories of different files. The refused cases
    // pair names that fold to the same text, or a file whose folded name is also a directory: data
    // beside Data\x.txt, and a\B beside A\b\c.
    struct clash_case {
        std::vector<const char*> names;
        const char* reason;  // nullptr: no clash
    } const cases[] = {
        {{"app.dll", "a.txt", "sub\\A.txt", "Sub\\b.txt", "sub\\c\\d"}, nullptr},
        {{"app.dll", "APP.DLL"}, "differ only in case"},
        {{"app.dll", "Read.me", "x", "read.ME"}, "differ only in case"},
        {{"app.dll", "sub\\\xC3\xA9t\xC3\xA9", "SUB\\\xC3\x89T\xC3\x89"}, "differ only in case"},
        {{"app.dll", "data", "Data\\x.txt"}, "both a file and the directory"},
        {{"app.dll", "a\\B", "A\\b\\c"}, "both a file and the directory"},
    };
    for (const clash_case& c : cases) {
        std::vector<pack_entry> entries;
        for (const char* name : c.names) entries.push_back(entry_named(name));
        testing::internal::CaptureStderr();
        // Clashes are looked for across the whole list, as in the case where Read.me and read.ME
        // sit two entries apart.
        const bool fine = check_name_clashes(entries);
        const std::string message = testing::internal::GetCapturedStderr();
        // For an accepted list only the return value is checked; for a refused one the message
        // must also contain the expected fragment.
        EXPECT_EQ(fine, c.reason == nullptr) << c.names.back();
        if (c.reason != nullptr) {
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

}  // namespace
