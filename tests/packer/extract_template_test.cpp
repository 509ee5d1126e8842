// Templates given with --extract-to, as the packer checks them before it
// builds anything.
#include <string>

#include <gtest/gtest.h>

#include "ombrix-pack/inputs/extract_template.h"

namespace {

TEST(extract_template, accepts_sound_templates_and_says_why_it_refuses_the_rest) {
    struct row {
        const char* template_text;
        bool cached;
        const char* refusal;  // a part of the reason, or nullptr when accepted
        bool shared_root_allowed = false;  // --allow-shared-root
    } const rows[] = {
        {default_extract_template, false, nullptr},
        {default_cache_template, true, nullptr},
        {"{CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\run_{PID}_{TIME_US}_{RANDOM}", false, nullptr},
        {"{home}\\apps\\{random}", false, nullptr},
        // A drive or a share: other users may write there, so only when asked.
        {"D:\\Fast\\{PRODUCT}\\{PID}_{TIME}", false, "--allow-shared-root"},
        {"\\\\server\\share\\{RANDOM}", false, "--allow-shared-root"},
        {"C:\\Apps\\{PRODUCT}", true, "other users of the machine"},
        {"D:\\Fast\\{PRODUCT}\\{PID}_{TIME}", false, nullptr, true},
        {"\\\\server\\share\\{RANDOM}", false, nullptr, true},
        {"C:\\Apps\\{PRODUCT}", true, nullptr, true},
        {"{TEMP}\\{RANDOM}", false, nullptr, true},
        // The program's path as typed: another folder for another spelling.
        {"{TEMP}\\{PROGRAM_BASE}\\{RANDOM}", false, "as it was typed"},
        {"{CACHE_DIR}\\{PROGRAM}", true, "as it was typed"},
        {"{HOME}\\x{PROGRAM_DIR}", true, "as it was typed"},
        {"{TEMP}", true, nullptr},
        {"{TEMP}\\{NOPE}_{RANDOM}", false, "unknown placeholder {NOPE}"},
        {"{TEMP}\\{RANDOM", false, "no closing brace"},
        {"{TEMP}\\{a{RANDOM}", false, "no closing brace"},
        {"apps\\{RANDOM}", false, "must start with"},
        {"{PROGRAM_DIR}\\{RANDOM}", false, "must start with"},
        {"\\\\server\\{RANDOM}", false, "must start with"},
        {"", false, "empty"},
        {"{TEMP}\\run_{PID}", false, "use --cache"},
        {"{TEMP}\\run_{TIME_US}", false, "use --cache"},
        {"{TEMP}\\{COMPANY}", false, "use --cache"},
        {"{CACHE_DIR}\\{PRODUCT}\\{RANDOM}", true, "same on every start"},
        {"{CACHE_DIR}\\{PID}", true, "same on every start"},
        // A folder name Windows refuses: the message names what is wrong
        // and which part of the template wrote it.
        {"{TEMP}\\a:b_{RANDOM}", false, "the character ':' in the template's text"},
        {"{TEMP}\\apps/{RANDOM}", false, "'/' in the template's text: a Windows path separates its folders with '\\'"},
        {"{TEMP}\\\\{RANDOM}x", false, "an empty folder name"},
        {"{TEMP}\\..\\{RANDOM}", false, "the folder name '..' in the template's text leaves"},
        {"{TEMP}\\con\\{RANDOM}", false, "'con' in the template's text is a device name"},
        {"{TEMP}\\x.\\{RANDOM}", false, "'x.' in the template's text ends in a dot or blank"},
        {"{TEMP}\\{RANDOM}\\", false, "ends in a backslash"},
        {"{CACHE_DIR}\\{COMPANY}\\{RANDOM}", false, nullptr},
        // A fresh folder is the last component: all that varies goes there.
        {"{TEMP}\\{PRODUCT}_{PID}_{TIME}", false, nullptr},
        {"{TEMP}\\{RANDOM}\\app", false, "belong in the last folder name"},
        {"{TEMP}\\{PID}\\run_{RANDOM}", false, "belong in the last folder name"},
        {"{TEMP}\\{PROGRAM_BASE}_{RANDOM}", false, "as it was typed"},
    };
    const template_texts texts = {"Example Ltd", "My App", "1.2.0.0"};
    for (const row& r : rows) {
        std::string why;
        const bool ok = check_extract_template(r.template_text, r.cached, r.shared_root_allowed, texts, &why);
        if (r.refusal == nullptr) {
            EXPECT_TRUE(ok) << r.template_text << ": " << why;
        } else {
            EXPECT_FALSE(ok) << r.template_text;
            EXPECT_NE(std::string::npos, why.find(r.refusal)) << r.template_text << ": " << why;
        }
    }
}

// The texts a template uses become folder names: characters Windows
// forbids in them are refused only when the template uses them.
TEST(extract_template, refuses_texts_windows_cannot_use_only_where_used) {
    const template_texts texts = {"A/B Ltd", "Tool: Pro", "1.0.0.0"};
    std::string why;
    EXPECT_FALSE(check_extract_template("{CACHE_DIR}\\{COMPANY}\\{RANDOM}", false, false, texts, &why));
    EXPECT_NE(why.find("'/' in what {COMPANY} gives ('A/B Ltd')"), std::string::npos) << why;
    EXPECT_FALSE(check_extract_template("{CACHE_DIR}\\{PRODUCT}", true, false, texts, &why));
    EXPECT_NE(why.find("the character ':' in what {PRODUCT} gives ('Tool: Pro')"), std::string::npos) << why;
    EXPECT_TRUE(check_extract_template("{CACHE_DIR}\\{VERSION}", true, false, texts, &why)) << why;
    const template_texts dotted = {"Example Ltd.", "x", "1.0.0.0"};
    EXPECT_FALSE(check_extract_template("{CACHE_DIR}\\{COMPANY}", true, false, dotted, &why));
    EXPECT_NE(why.find("'Example Ltd.' in what {COMPANY} gives ('Example Ltd.') ends in a dot"), std::string::npos)
        << why;
}

// Windows takes at most 255 units in one name; in the default mode the run
// mark beside the last folder adds ".mark" to it. A placeholder that varies
// counts at its fewest units ({RANDOM} 11, {TIME_US} 6, {PID} 1), so
// nothing that can fit is refused.
TEST(extract_template, refuses_folder_names_longer_than_windows_takes) {
    const template_texts texts = {"Example Ltd", "My App", "1.2.0.0"};
    const std::string a255(255, 'a');
    struct row {
        std::string template_text;
        bool cached;
        const char* refusal;
    } const rows[] = {
        {"{TEMP}\\" + a255 + "\\{RANDOM}", false, nullptr},
        {"{TEMP}\\" + a255 + "a\\{RANDOM}", false,
         "the folder name 'aaaaaaaaaaaaaaaaaaaaaaaa...' is at least 256 UTF-16 units long, and Windows takes at most 255"},
        {"{CACHE_DIR}\\" + a255, true, nullptr},
        {"{CACHE_DIR}\\" + a255 + "a", true, "is at least 256 UTF-16 units long"},
        // 239 + 11 + 5 = 255; then one more, and the same through {PRODUCT}'s text.
        {"{TEMP}\\" + a255.substr(16) + "{RANDOM}", false, nullptr},
        {"{TEMP}\\" + a255.substr(15) + "{RANDOM}", false, "is at least 251 UTF-16 units long: the run mark"},
        {"{TEMP}\\" + a255.substr(20) + "{PRODUCT}{RANDOM}", false, "is at least 252 UTF-16 units long: the run mark"},
        {"{TEMP}\\" + a255.substr(10) + "{PID}_{TIME_US}", false, "is at least 253 UTF-16 units long: the run mark"},
        {"{TEMP}\\" + a255.substr(13) + "{PID}_{TIME_US}", false, nullptr},
    };
    for (const row& r : rows) {
        std::string why;
        const bool ok = check_extract_template(r.template_text, r.cached, false, texts, &why);
        if (r.refusal == nullptr) {
            EXPECT_TRUE(ok) << r.template_text << ": " << why;
        } else {
            EXPECT_FALSE(ok) << r.template_text;
            EXPECT_NE(std::string::npos, why.find(r.refusal)) << r.template_text << ": " << why;
        }
    }
}

}  // namespace
