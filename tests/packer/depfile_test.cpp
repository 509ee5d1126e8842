// The dependency rule: Make's escapes, every input once, and the paths no
// rule can hold.
#include <gtest/gtest.h>

#include "ombrix-pack/inputs/depfile.h"

TEST(depfile, escapes_what_make_and_ninja_read_specially) {
    EXPECT_EQ(depfile_escape("/a/b.dll"), "/a/b.dll");
    EXPECT_EQ(depfile_escape("/my files/a b.txt"), "/my\\ files/a\\ b.txt");
    // '$' is doubled to "$$" and '#' gets a backslash, while the next case shows non-ASCII bytes
    // passing unchanged.
    EXPECT_EQ(depfile_escape("/price$5/#1"), "/price$$5/\\#1");
    EXPECT_EQ(depfile_escape("/x/\u00e9\u65e5.txt"), "/x/\u00e9\u65e5.txt");
}

TEST(depfile, lists_every_input_once) {
    pack_inputs inputs;
    inputs.files = {{"app.dll", {1, 1}}, {"data/a b.txt", {1, 2}}, {"app.dll", {1, 1}}};
    inputs.folders = {"data", "data/sub"};
    std::string rule, why;
    ASSERT_TRUE(depfile_rule("out/App.exe", inputs, &rule, &why)) << why;
    // The repeated app.dll appears only once. Files come before folders, each on its own continued
    // line, and the last line has no trailing backslash.
    EXPECT_EQ(rule, "out/App.exe: \\\n  app.dll \\\n  data/a\\ b.txt \\\n  data \\\n  data/sub\n");
}

TEST(depfile, refuses_a_line_break) {
    pack_inputs inputs;
    inputs.files = {{"bad\nname", {1, 1}}};
    std::string rule, why;
    // A line break cannot be escaped inside a rule, so the whole rule is refused with a reason.
    EXPECT_FALSE(depfile_rule("out.exe", inputs, &rule, &why));
    EXPECT_NE(why.find("line break"), std::string::npos) << why;
}
