#include <gtest/gtest.h>

#include "paths/template_expand.h"
#include "paths/path_join.h"
#include "paths/template_match.h"
#include "test_text.h"

// The launcher's default extraction folder name.
static const unit16 default_leaf[] = U16("onefile_{PID}_{TIME_US}_{RANDOM}");

TEST(template_match, only_names_the_extraction_template_can_give_fit_it) {
    struct row {
        const char* name;
        bool fits;
    } rows[] = {
        {"onefile_4242_123456_IQHFT9HQGrI", true},
        {"onefile_1_000000_AAAAAAAAAAA", true},
        {"onefile_4294967295_999999_-_-_-_-_-_-", true},
        {"onefile_42949672950_123456_IQHFT9HQGrI", false},  // eleven digits: no 32-bit id
        {"onefile__123456_IQHFT9HQGrI", false},
        {"onefile_4242_12345_IQHFT9HQGrI", false},
        {"onefile_4242_1234567_IQHFT9HQGrI", false},
        {"onefile_4242_123456_IQHFT9HQGr", false},
        {"onefile_4242_123456_IQHFT9HQGrIx", false},
        {"onefile_4242_123456_IQHFT9HQGr.", false},
        {"onefile_4242_123456_IQHFT9HQGrI.mark", false},
        {"Onefile_4242_123456_IQHFT9HQGrI", false},
        {"onefile_42a2_123456_IQHFT9HQGrI", false},
        {"xonefile_4242_123456_IQHFT9HQGrI", false},
        {"onefile_4242_123456", false},
        {"", false},
    };
    for (const row& c : rows) {
        EXPECT_EQ(c.fits, name_fits_template(t16(c.name).c_str(), default_leaf, nullptr)) << c.name;
    }
}

TEST(template_match, templates_with_unknown_shapes_or_broken_braces_match_nothing) {
    struct row {
        const char* pattern;
        const char* name;
        bool fits;
    } rows[] = {
        {"app_{pid}", "app_12", true},  // placeholder names in either case, as expansion reads them
        {"{PID}{TIME_US}", "1123456", true},
        {"{PID}{TIME_US}", "123456", false},
        {"plain", "plain", true},
        {"plain", "plainer", false},
        {"{TEMP}", "C:", false},
        {"{PRODUCT}_{PID}", "app_1", false},  // no fixed texts given
        {"{TIME}_{PID}", "1700000000_1", true},
        {"{TIME}_{PID}", "_1", false},
        {"{PID", "1", false},
        {"PID}", "PID}", true},  // a "}" outside a placeholder is literal text, as expansion writes it
        {"a\\{PID}", "a\\1", false},
        {"{NO_SUCH_PLACEHOLDER_AT_ALL}", "x", false},
    };
    for (const row& c : rows) {
        EXPECT_EQ(c.fits, name_fits_template(t16(c.name).c_str(), t16(c.pattern).c_str(), nullptr))
            << c.pattern << " " << c.name;
    }
}

// A folder template given with --extract-to may use the image's fixed texts
// in its last component; the sweep knows them.
TEST(template_match, fixed_texts_match_exactly_what_the_image_holds) {
    struct row {
        const char* pattern;
        const char* name;
        bool fits;
    } rows[] = {
        {"{PRODUCT}_{RANDOM}", "Ombrix Test Product_IQHFT9HQGrI", true},
        {"{PRODUCT}_{RANDOM}", "Ombrix Test Produc_IQHFT9HQGrI", false},
        {"{PRODUCT}_{RANDOM}", "other_IQHFT9HQGrI", false},
        {"{COMPANY}-{VERSION}-{PID}", "Ombrix Test Company-1.2.3.4-77", true},
        {"{TEMP}_{PID}", "x_1", false},  // not a fixed text, and no shape of its own
    };
    for (const row& c : rows) {
        EXPECT_EQ(c.fits, name_fits_template(t16(c.name).c_str(), t16(c.pattern).c_str(), fixed_placeholder_text))
            << c.pattern << " " << c.name;
    }
}

TEST(path_join, the_last_component_is_what_follows_the_last_backslash) {
    EXPECT_EQ(text16(last_component(U16("{TEMP}\\a\\run_{PID}"))), t16("run_{PID}"));
    EXPECT_EQ(text16(last_component(U16("run_{PID}"))), t16("run_{PID}"));
    EXPECT_EQ(text16(last_component(U16("C:\\"))), t16(""));
}
