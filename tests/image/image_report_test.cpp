// What the cross-built test exe carries, as ombrix-pe-inspect reports it:
// header fields and layout from the recipe's link flags, and the version
// record, manifest and icons from tests/image/reference_resources.rc.in filled with the
// sample texts.
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/test_support.h"

namespace {

// A function-local static, so inspect runs once per test process and every test reads that same
// report.
const std::string& tiny_report() {
    static const std::string report = inspect(OMBRIX_TINY_EXE);
    return report;
}

// sample_texts.txt: "key=value" lines written by the CMake script that
// filled in the template, so the raw texts have one source.
std::map<std::string, std::string> sample_texts() {
    // Each line is split at its first '=', so a value may itself hold '='. Lines without one are
    // skipped, a last line with no newline is still read, and a repeated key keeps its later
    // value.
    std::map<std::string, std::string> texts;
    std::string all = read_file(OMBRIX_SAMPLE_TEXTS);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) texts[line.substr(0, equals)] = line.substr(equals + 1);
        // With no further newline, the loop ends after this line.
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return texts;
}

// The report writes a backslash as two.
std::string as_reported(const std::string& text) {
    // For example, a\b becomes a\\b, the way the report writes it.
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// Holds plain pointers: in version_fixed_fields they point into the local version string, which
// must outlive the table.
struct expected_line {
    const char* key;
    const char* value;
};

TEST(image_report, header_fields_follow_the_link_flags) {
    const expected_line table[] = {
        {"machine", "x86-64"},
        {"subsystem", "windows-gui"},
        {"os-version", "6.1"},
        {"subsystem-version", "6.1"},
        {"dll-characteristics", "high-entropy-va dynamic-base nx-compat terminal-server-aware"},
        {"stack-reserve", "1048576"},
        {"stack-commit", "4096"},
        {"heap-reserve", "1048576"},
        {"certificate-table", "none"},
    };
    // Each key must appear exactly once, with exactly this value.
    for (const expected_line& row : table)
        EXPECT_EQ(report_values(tiny_report(), row.key), std::vector<std::string>{row.value}) << row.key;
}

TEST(image_report, characteristics_are_those_of_a_large_address_aware_exe) {
    std::vector<std::string> values = report_values(tiny_report(), "characteristics");
    ASSERT_EQ(values.size(), 1u);
    // Padding with spaces makes each find match whole words only, so "dll" cannot match inside a
    // longer flag.
    std::string words = " " + values[0] + " ";
    EXPECT_NE(words.find(" executable "), std::string::npos) << values[0];
    EXPECT_NE(words.find(" large-address-aware "), std::string::npos) << values[0];
    EXPECT_EQ(words.find(" dll "), std::string::npos) << values[0];
}

// -s and --file-alignment,4096 of the recipe: no debug data, and every
// section's bytes a whole number of pages, so Wine can map the image.
TEST(image_report, sections_are_stripped_and_laid_out_in_pages) {
    // Each section value starts with the section's name. Its raw size follows " raw-size=" (ten
    // characters), so 8192 passes and 8704 fails.
    std::vector<std::string> sections = report_values(tiny_report(), "section");
    ASSERT_FALSE(sections.empty());
    for (const std::string& section : sections) {
        EXPECT_NE(section.compare(0, 6, ".debug"), 0) << section;
        const size_t at = section.find(" raw-size=");
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_EQ(strtoull(section.c_str() + at + 10, nullptr, 10) % 4096, 0u) << section;
    }
    std::vector<std::string> values = report_values(tiny_report(), "characteristics");
    ASSERT_EQ(values.size(), 1u);
    // Stripping must also show as the debug-stripped flag.
    EXPECT_NE((" " + values[0] + " ").find(" debug-stripped "), std::string::npos) << values[0];
}

// Everything from " size=" on is cut, so only type, id, language and order are checked: icons 1 to
// 9, then the group, the version and the manifest.
TEST(image_report, every_resource_is_language_neutral_and_none_is_missing) {
    std::vector<std::string> expected;
    for (int id = 1; id <= 9; ++id) expected.push_back("type=icon id=" + std::to_string(id) + " language=0x0000");
    expected.push_back("type=group-icon id=1 language=0x0000");
    expected.push_back("type=version id=1 language=0x0000");
    expected.push_back("type=manifest id=1 language=0x0000");
    std::vector<std::string> found;
    for (const std::string& value : report_values(tiny_report(), "resource"))
        found.push_back(value.substr(0, value.find(" size=")));
    EXPECT_EQ(found, expected);
}

TEST(image_report, version_fixed_fields) {
    // The one sample version must serve as both the file and the product version.
    const std::string version = sample_texts()["version"];
    const expected_line table[] = {
        {"version-file", version.c_str()},
        {"version-product", version.c_str()},
        {"version-flags-mask", "0x0000003f"},
        {"version-flags", "0x00000000"},
        {"version-os", "0x00000004"},
        {"version-type", "0x00000001"},
        {"version-subtype", "0x00000000"},
        {"version-date", "0x00000000 0x00000000"},
        {"version-translation", "0x0000 0x04b0"},
    };
    for (const expected_line& row : table)
        EXPECT_EQ(report_values(tiny_report(), row.key), std::vector<std::string>{row.value}) << row.key;
}

TEST(image_report, version_strings_in_order_survive_the_escaping) {
    std::map<std::string, std::string> texts = sample_texts();
    // Four keys are expected: company, product, version and internal_name. A missing or unread
    // file yields zero.
    ASSERT_EQ(texts.size(), 4u) << "sample_texts.txt unreadable";
    // The order is the order the report lists them. FileDescription reuses the product text,
    // OriginalFilename is the internal name plus ".exe", and the version texts are compared
    // without the backslash doubling.
    const std::vector<std::string> expected = {
        "000004b0 CompanyName=" + as_reported(texts["company"]),
        "000004b0 ProductName=" + as_reported(texts["product"]),
        "000004b0 FileDescription=" + as_reported(texts["product"]),
        "000004b0 ProductVersion=" + texts["version"],
        "000004b0 FileVersion=" + texts["version"],
        "000004b0 OriginalFilename=" + as_reported(texts["internal_name"]) + ".exe",
        "000004b0 InternalName=" + as_reported(texts["internal_name"]),
    };
    EXPECT_EQ(report_values(tiny_report(), "version-string"), expected);
}

TEST(image_report, manifest_is_the_resource_file_verbatim) {
    // The report's manifest must equal the file's bytes exactly, with no trimming on either side.
    std::string file = read_file(OMBRIX_MANIFEST);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(report_manifest(tiny_report()), file);
}

TEST(image_report, manifest_declares_what_the_launcher_needs) {
    // Each needed piece only has to appear somewhere in the manifest; its position and order are
    // not checked.
    std::string manifest = report_manifest(tiny_report());
    // One entry over two lines, named so that it is not read as two
    // entries missing a comma.
    const char* const common_controls =
        "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
        "processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>";
    const char* const needed[] = {
        "manifestVersion=\"1.0\"",
        "<assemblyIdentity type=\"win32\" name=\"Ombrix.OneFile.Launcher\" version=\"1.0.0.0\"/>",
        "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
        common_controls,
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
    };
    for (const char* text : needed) EXPECT_NE(manifest.find(text), std::string::npos) << text;
}

TEST(image_report, nine_icons_eight_dibs_and_a_png) {
    const char* const formats[9] = {"dib 16x16 32-bit", "dib 24x24 32-bit",   "dib 32x32 32-bit",
                                    "dib 48x48 32-bit", "dib 64x64 32-bit",   "dib 72x72 32-bit",
                                    "dib 96x96 32-bit", "dib 128x128 32-bit", "png 256x256"};
    // Runs parallel to formats: entry i is an icon of sizes[i] pixels square.
    const int sizes[9] = {16, 24, 32, 48, 64, 72, 96, 128, 256};
    std::vector<std::string> icons = report_values(tiny_report(), "icon");
    std::vector<std::string> entries = report_values(tiny_report(), "icon-group-entry");
    ASSERT_EQ(icons.size(), 9u);
    ASSERT_EQ(entries.size(), 9u);
    // 132 bytes is a 6-byte group header plus nine 14-byte entries (6 + 9 × 14).
    EXPECT_EQ(report_values(tiny_report(), "icon-group"),
              std::vector<std::string>{"id=1 language=0x0000 size=132 count=9"});
    for (int i = 0; i < 9; ++i) {
        // Icon resources are numbered 1 to 9 in the order of the sizes.
        std::string id = std::to_string(i + 1), size = std::to_string(sizes[i]);
        std::string prefix = "id=" + id + " language=0x0000 size=";
        ASSERT_EQ(icons[i].compare(0, prefix.size(), prefix), 0) << icons[i];
        // The byte count sits between the prefix and the next space. The group entry for that icon
        // must name the same count, so group and icon agree.
        std::string bytes = icons[i].substr(prefix.size(), icons[i].find(' ', prefix.size()) - prefix.size());
        EXPECT_EQ(icons[i], prefix + bytes + " " + formats[i]);
        EXPECT_EQ(entries[i], "icon=" + id + " " + size + "x" + size + " 32-bit bytes=" + bytes);
    }
}

}  // namespace
