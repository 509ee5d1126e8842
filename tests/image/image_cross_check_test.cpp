// The report against other witnesses: objdump's reading of the same exe,
// osslsigncode's signature, and the icon generator's fresh output.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/test_support.h"

namespace {

// The value after "field" at the start of an objdump -p line.
std::string objdump_field(const std::string& dump, const std::string& field) {
    // Finds the field only at the start of a line after the first, then skips the run of tabs
    // objdump pads with, so "\nSizeOfStackReserve\t\t00100000\n" yields "00100000"; a field that
    // never appears yields an empty string.
    size_t at = dump.find("\n" + field + "\t");
    if (at == std::string::npos) return "";
    at += field.size() + 1;
    while (at < dump.size() && dump[at] == '\t') ++at;
    // At the dump's very end there is no tab or newline; npos then makes substr take the rest.
    size_t end = dump.find_first_of("\t\n", at);
    return dump.substr(at, end - at);
}

// objdump prints the sizes in hex, while the report gives them in decimal: "00100000" becomes
// "1048576". Text strtoull cannot read gives "0".
std::string hex_as_decimal(const std::string& hex) {
    return std::to_string(strtoull(hex.c_str(), nullptr, 16));
}

TEST(image_cross_check, headers_and_imports_agree_with_objdump) {
    std::string dump;
    int exit_code;
    // The same exe that inspect reads below; objdump's output is shown if it fails.
    run_command(shell_word(OMBRIX_OBJDUMP) + " -p " + shell_word(OMBRIX_TINY_EXE), &dump, &exit_code);
    ASSERT_EQ(exit_code, 0) << dump;
    std::string report = inspect(OMBRIX_TINY_EXE);
    // Each row pairs a report key with objdump's value rewritten into the report's own format.
    struct row {
        const char* report_key;
        std::string from_objdump;
    };
    // The image base is left-padded with zeros to 16 hex digits after "0x", so objdump's
    // "140000000" becomes "0x0000000140000000". A subsystem other than 2 turns into "?", which
    // fails the comparison.
    const row table[] = {
        {"os-version", objdump_field(dump, "MajorOSystemVersion") + "." + objdump_field(dump, "MinorOSystemVersion")},
        {"subsystem-version",
         objdump_field(dump, "MajorSubsystemVersion") + "." + objdump_field(dump, "MinorSubsystemVersion")},
        {"subsystem", objdump_field(dump, "Subsystem") == "00000002" ? "windows-gui" : "?"},
        {"image-base", "0x" + std::string(16 - objdump_field(dump, "ImageBase").size(), '0') +
                           objdump_field(dump, "ImageBase")},
        {"stack-reserve", hex_as_decimal(objdump_field(dump, "SizeOfStackReserve"))},
        {"stack-commit", hex_as_decimal(objdump_field(dump, "SizeOfStackCommit"))},
        {"heap-reserve", hex_as_decimal(objdump_field(dump, "SizeOfHeapReserve"))},
        {"heap-commit", hex_as_decimal(objdump_field(dump, "SizeOfHeapCommit"))},
    };
    // Every key must appear exactly once in the report, with that value.
    for (const row& r : table)
        EXPECT_EQ(report_values(report, r.report_key), std::vector<std::string>{r.from_objdump}) << r.report_key;

    std::vector<std::string> dlls;
    // Every "DLL Name: " line in dump order; 10 is the length of that label, so start points at
    // the name itself.
    for (size_t at = dump.find("DLL Name: "); at != std::string::npos; at = dump.find("DLL Name: ", at + 1)) {
        size_t start = at + 10;
        dlls.push_back(dump.substr(start, dump.find('\n', start) - start));
    }
    // Guards against both sides agreeing on nothing because objdump's format changed.
    EXPECT_FALSE(dlls.empty());
    // The report must list the same DLLs in the same order.
    EXPECT_EQ(report_values(report, "import"), dlls);
}

TEST(image_cross_check, signed_copy_reports_its_certificate_table) {
    std::string report = inspect(OMBRIX_SIGNED_EXE);
    std::vector<std::string> table = report_values(report, "certificate-table");
    // Exactly one certificate-table line, and it must begin with "offset=" (seven characters)
    // rather than "none".
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].compare(0, 7, "offset="), 0) << table[0];
    std::vector<std::string> certificates = report_values(report, "certificate");
    ASSERT_EQ(certificates.size(), 1u);
    // Revision 2.0, type PKCS#7 signed data: what Authenticode writes.
    EXPECT_NE(certificates[0].find(" revision=0x0200 type=0x0002"), std::string::npos) << certificates[0];
    // Signing appends; it must not disturb the resources.
    EXPECT_EQ(report_values(report, "version-string"), report_values(inspect(OMBRIX_TINY_EXE), "version-string"));
}

// The icon generator is run again into scratch space, and its output must match the committed icon
// byte for byte.
TEST(image_cross_check, committed_icon_is_what_the_generator_draws) {
    std::string fresh = std::string(OMBRIX_SCRATCH) + "/fresh.ico";
    std::string output;
    int exit_code;
    run_command(shell_word(OMBRIX_MAKE_ICON) + " " + shell_word(fresh), &output, &exit_code);
    ASSERT_EQ(exit_code, 0) << output;
    std::string committed = read_file(OMBRIX_ICON);
    // An unread committed file would otherwise compare equal to an empty fresh one.
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(read_file(fresh) == committed) << "regenerate resources/ombrix.ico with make_icon";
}

}  // namespace
