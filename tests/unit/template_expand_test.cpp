/*
 * Expands path templates against the fake platform, whose defaults fix TEMP, the program path,
 * pid, clock, counter and image texts. Each table row resets the fake, may change it, expands into
 * a buffer of the row's capacity and checks the success flag and the text written. Further tests
 * check the values the extraction template hands off, how RANDOM is made, and that broken limits
 * end the process.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"
#include "base/handoff_env.h"
#include "paths/template_expand.h"
#include "test_text.h"

namespace {

const size_t roomy = 1024;

struct expansion {
    bool ok;
    text16 text;
};

expansion expand(const char* template_ascii, size_t capacity = roomy) {
    // Prefilling with 0x7777 rather than zero means the text read back ends only at a terminator
    // the expansion itself wrote, even when it failed.
    std::vector<unit16> output(capacity, 0x7777);
    bool ok = expand_path_template(output.data(), t16(template_ascii).c_str(), capacity);
    return {ok, text16(output.data())};
}

text16 variable(const char* name) {
    const unit16* value = get_environment_value(name);
    return value == nullptr ? text16() : text16(value);
}

class template_expand : public testing::Test {
protected:
    // Reset on both sides so that changes to the fake never reach the next test.
    void SetUp() override { reset_fake_platform(); }
    void TearDown() override { reset_fake_platform(); }
};

struct row {
    const char* template_text;
    void (*setup)();  // null: the defaults
    size_t capacity;
    bool ok;
    const char* text;
};

void program(const char* text) { fake.program = t16(text); }

const row rows[] = {
    // Names in any case; TEMP's trailing backslash gives way to the template's.
    {"{temp}\\onefile_x", nullptr, roomy, true, "C:\\Users\\u\\AppData\\Local\\Temp\\onefile_x"},
    {"{Temp}\\onefile_x", nullptr, roomy, true, "C:\\Users\\u\\AppData\\Local\\Temp\\onefile_x"},
    {"{program}", nullptr, roomy, true, "C:\\Apps\\Tool.exe"},
    {"{PROGRAM_BASE}", [] { program("C:\\Apps\\Tool.EXE"); }, roomy, true, "C:\\Apps\\Tool"},
    {"{program_base}", [] { program("tool.exe.exe"); }, roomy, true, "tool.exe"},
    {"{PROGRAM_BASE}", [] { program("abc"); }, roomy, true, "abc"},
    {"<{PROGRAM_BASE}>", [] { program(".exe"); }, roomy, true, "<>"},
    {"{PROGRAM_DIR}", nullptr, roomy, true, "C:\\Apps"},
    {"{PROGRAM_DIR}", [] { program("C:\\a/b/Tool.exe"); }, roomy, true, "C:"},
    {"{PROGRAM_DIR}", [] { program("a/b/Tool.exe"); }, roomy, true, "a/b/Tool.exe"},
    {"{PID}", nullptr, roomy, true, "4242"},
    {"{pid}", [] { set_environment_value(OMBRIX_ONEFILE_PARENT, U16("0042")); }, roomy, true, "0042"},
    {"{TIME_US}", nullptr, roomy, true, "123456"},
    {"{TIME_US}", [] { fake.system_time = 133000000000000010; }, roomy, true, "000001"},
    {"{TIME}", nullptr, roomy, true, "133000000001234567"},
    {"{HOME}\\x", [] { fake.profile_folder = U16("C:\\Users\\u\\\\"); }, roomy, true, "C:\\Users\\u\\x"},
    {"{cache_dir}", nullptr, roomy, true, "C:\\Users\\u\\AppData\\Local"},
    {"{COMPANY}/{PRODUCT}/{VERSION}", nullptr, roomy, true, "Ombrix Test Company/Ombrix Test Product/1.2.3.4"},
    {"{FILE_VERSION}-{PRODUCT_VERSION}", nullptr, roomy, true, "1.2.3.4-1.2.3.4"},
    // Braces: an unclosed name is dropped, a new '{' restarts the name, a
    // lone '}' is literal, an empty or unknown name fails.
    {"{TEMP", nullptr, roomy, true, ""},
    {"{AB{PID}", nullptr, roomy, true, "4242"},
    {"}", nullptr, roomy, true, "}"},
    {"a}b", nullptr, roomy, true, "a}b"},
    {"{}", nullptr, roomy, false, ""},
    {"x{NOPE}y", nullptr, roomy, false, "x"},
    // Literal text: capacity - 1 units fit, one more does not.
    {"abcdefg", nullptr, 8, true, "abcdefg"},
    {"abcdefgh", nullptr, 8, false, "abcdefg"},
    // TEMP that fails or does not fit leaves what came before it.
    {"ab{TEMP}cd", [] { fake.temp_fails = true; }, roomy, false, "ab"},
    {"ab{TEMP}", [] { fake.temp_path = U16("C:\\T\\"); }, 8, true, "abC:\\T"},
    {"ab{TEMP}", [] { fake.temp_path = U16("C:\\T\\"); }, 7, false, "ab"},
    {"h{HOME}", [] { fake.shell_folder_fails = true; }, roomy, false, "h"},
    {"{CACHE_DIR}", [] { fake.shell_folder_fails = true; }, roomy, false, ""},
};

TEST_F(template_expand, table) {
    for (const row& r : rows) {
        // The fixture resets only once per test, so each row resets again before its own setup.
        reset_fake_platform();
        if (r.setup != nullptr) r.setup();
        expansion got = expand(r.template_text, r.capacity);
        EXPECT_EQ(r.ok, got.ok) << r.template_text;
        EXPECT_EQ(t16(r.text), got.text) << r.template_text << " gave " << narrow(got.text);
    }
}

// A second expansion, after moving the clock and counter and switching to pid 99 with parent 4242,
// must match the first, because the first hands off TIME_US and RANDOM through the environment.
TEST_F(template_expand, extraction_template_is_stable_and_handed_off) {
    const char* extraction = "{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}";
    expansion first = expand(extraction);
    ASSERT_TRUE(first.ok);
    // A later clock, counter and process (the child) must not change it.
    fake.system_time += 777777;
    fake.performance_counter += 12345;
    set_environment_value(OMBRIX_ONEFILE_PARENT, U16("4242"));
    fake.process_id = 99;
    expansion second = expand(extraction);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(first.text, second.text);
    // 4242 and 123456 are the fake's defaults; the random part is read back from the environment.
    text16 expected = t16("C:\\Users\\u\\AppData\\Local\\Temp\\onefile_4242_123456_") + variable(OMBRIX_ONEFILE_RANDOM);
    EXPECT_EQ(expected, first.text) << narrow(first.text);
    EXPECT_EQ(t16("123456"), variable(OMBRIX_ONEFILE_TIME_US));
}

// RANDOM gives 11 units of letters, digits, dash or underscore and stores them; once the stored
// value is unset, a changed counter gives another text, and a stored value is used as it is.
TEST_F(template_expand, random_comes_from_the_counter_and_is_handed_off) {
    expansion first = expand("{RANDOM}");
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(11u, first.text.size());
    for (unit16 c : first.text) {
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_')
            << narrow(first.text);
    }
    EXPECT_EQ(first.text, variable(OMBRIX_ONEFILE_RANDOM));
    unset_environment_value(OMBRIX_ONEFILE_RANDOM);
    fake.performance_counter ^= 0x5a5a;
    EXPECT_NE(first.text, expand("{RANDOM}").text);
    set_environment_value(OMBRIX_ONEFILE_RANDOM, U16("given"));
    EXPECT_EQ(t16("given"), expand("{random}").text);
}

TEST_F(template_expand, broken_limits_abort) {
    // The threadsafe style runs each death check in a freshly started copy of the test binary.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    set_environment_value(OMBRIX_ONEFILE_PARENT, U16("12a4"));
    // A parent id with a non-digit, output too small for the program path or for ab plus home, and
    // a missing program path for PROGRAM_DIR each end the process.
    EXPECT_DEATH(expand("{PID}"), "");
    reset_fake_platform();
    EXPECT_DEATH(expand("{PROGRAM}", 5), "");
    EXPECT_DEATH(expand("ab{HOME}", 12), "");
    fake.has_program = false;
    EXPECT_DEATH(expand("{PROGRAM_DIR}"), "");
}

}  // namespace
