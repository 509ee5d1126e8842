// expand_path_template over arbitrary templates, with the fake platform and
// environment driven by the input. The input is UTF-16LE; zero units split
// it into fields: flags, template, temp path, program, profile folder,
// local app data folder, then the values of OMBRIX_ONEFILE_PARENT, _RANDOM,
// _TIME_US and _START (a missing or empty field leaves the variable unset).
//
// The expansion aborts by design when a value does not fit the output or
// OMBRIX_ONEFILE_PARENT holds a non-digit; those aborts are covered by death
// tests. Here the output is made large enough for every value (each
// template unit can yield at most the longest value) and the parent
// variable is turned into digits, so an abort is always a finding.
#include <string.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_check.h"
#include "base/handoff_env.h"
#include "paths/template_expand.h"
#include "paths/template_match.h"
#include "paths/template_scan.h"

// Bounds keep the output buffer, sized for the worst case, small.
enum { template_limit = 1024, value_limit = 512 };
// Longer than any generated number, random text or image text.
enum { generated_limit = 32 };

enum flag { temp_fails = 1, shell_folder_fails = 2 };

static std::vector<std::u16string> split_fields(const std::u16string& units) {
    std::vector<std::u16string> fields(1);
    for (char16_t unit : units) {
        if (unit == 0) fields.emplace_back();
        else fields.back().push_back(unit);
    }
    fields.resize(10);
    return fields;
}

static std::u16string digits_only(std::u16string value) {
    for (char16_t& unit : value) unit = static_cast<char16_t>(u'0' + unit % 10);
    return value;
}

static void set_if_given(const char* name, const std::u16string& value) {
    if (!value.empty()) set_environment_value(name, value.c_str());
}

// True when the template is one path component made of literal text and
// placeholders whose values the match knows (paths/placeholders.h): digits,
// random text and the image's texts.
static bool is_matchable_leaf(const std::u16string& template_text) {
    for (const char16_t* p = template_text.c_str(); *p != 0;) {
        template_piece piece;
        p = next_template_piece(p, &piece);
        if (piece.kind == template_unclosed) return false;
        for (size_t i = 0; i < piece.length; ++i) {
            if (piece.text[i] == u'\\') return false;
        }
        if (piece.kind != template_placeholder) continue;
        if (piece.which == placeholder_unknown || placeholder_row_of(piece.which).units == units_any) return false;
    }
    return true;
}

static std::u16string expand(const std::u16string& template_text, size_t capacity, bool* ok) {
    std::vector<unit16> output(capacity, 0x7777);
    *ok = expand_path_template(output.data(), template_text.c_str(), capacity);
    size_t length = text16_length(output.data());
    FUZZ_CHECK(length < capacity);
    return std::u16string(output.data(), length);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::u16string> fields = split_fields(fuzz_units(data, size));
    for (size_t i = 1; i < fields.size(); ++i) {
        size_t limit = i == 1 ? template_limit : value_limit;
        if (fields[i].size() > limit) fields[i].resize(limit);
    }
    unsigned flags = fields[0].empty() ? 0 : fields[0][0];
    reset_fake_platform();
    fake.temp_fails = (flags & temp_fails) != 0;
    fake.shell_folder_fails = (flags & shell_folder_fails) != 0;
    fake.temp_path = fields[2];
    fake.program = fields[3];
    fake.profile_folder = fields[4];
    fake.local_appdata_folder = fields[5];
    set_if_given(OMBRIX_ONEFILE_PARENT, digits_only(fields[6]));
    set_if_given(OMBRIX_ONEFILE_RANDOM, fields[7]);
    set_if_given(OMBRIX_ONEFILE_TIME_US, fields[8]);
    set_if_given(OMBRIX_ONEFILE_START, fields[9]);

    const std::u16string& template_text = fields[1];
    size_t capacity = (template_text.size() + 1) * (value_limit + generated_limit);
    bool first_ok = false;
    std::u16string first = expand(template_text, capacity, &first_ok);
    if (template_text.find(u'{') == std::u16string::npos) {
        FUZZ_CHECK(first_ok);
        FUZZ_CHECK(first == template_text);
    }
    // A folder name the launcher generated itself (no value handed down) from
    // a one-component template is one the sweep knows for its own.
    bool generated = fields[6].empty() && fields[7].empty() && fields[8].empty() && fields[9].empty();
    if (first_ok && generated && is_matchable_leaf(template_text))
        FUZZ_CHECK(name_fits_template(first.c_str(), template_text.c_str(), fixed_placeholder_text));
    // What the parent expanded, the child (same environment, later clock
    // and counter) expands again to the same text.
    fake.system_time += 1234567;
    fake.performance_counter += 7654321;
    bool second_ok = false;
    std::u16string second = expand(template_text, capacity, &second_ok);
    FUZZ_CHECK(second_ok == first_ok);
    FUZZ_CHECK(second == first);
    reset_fake_platform();
    return 0;
}
