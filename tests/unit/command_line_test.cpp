/*
 * Checks how build_command_line quotes each argument by the rules CommandLineToArgvW splits by,
 * that the repository's split_command_line (and on Windows the platform itself) gives the
 * arguments back, and that a line too long for CreateProcessW aborts instead of being cut.
 */
#include <gtest/gtest.h>

#include <vector>

#include "process/command_line.h"
#include "split_command_line.h"
#include "test_text.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

text16 build(const std::vector<text16>& arguments) {
    std::vector<const unit16*> pointers;
    for (const text16& a : arguments) pointers.push_back(a.c_str());
    // Static, so every call writes into the same command_line_capacity units; build copies the
    // result into a text16 before it returns, so a later call cannot change an earlier result.
    static unit16 line[command_line_capacity];
    build_command_line(line, command_line_capacity, static_cast<int>(pointers.size()), pointers.data());
    return text16(line);
}

#if defined(_WIN32)
std::vector<text16> split_by_platform(const text16& line) {
    int count = 0;
    wchar_t** list = CommandLineToArgvW(line.c_str(), &count);
    std::vector<text16> out(list, list + count);
    LocalFree(list);
    return out;
}
#endif

}  // namespace

// An argument is quoted only when it is empty or holds a blank, tab, newline or vertical tab, so
// carriage return and form feed pass bare. Backslashes are doubled only where a quote follows
// them: " word\" becomes "\" word\\\"", while an unquoted "C:\data\" and a UNC path stay as they
// are.
TEST(child_command_line, arguments_are_quoted_only_where_needed) {
    struct row {
        text16 argument;
        text16 written;
    } rows[] = {
        {t16("plain"), t16("plain")},
        {t16("C:\\data\\"), t16("C:\\data\\")},
        {t16("C:\\Program Files\\App\\app.exe"), t16("\"C:\\Program Files\\App\\app.exe\"")},
        {t16(" word\\"), t16("\" word\\\\\"")},
        {t16("a\\\"b"), t16("\"a\\\\\\\"b\"")},
        {t16("say \"hi\""), t16("\"say \\\"hi\\\"\"")},
        {t16("tab\there"), t16("\"tab\there\"")},
        {t16("line\nfeed"), t16("\"line\nfeed\"")},
        {t16("v\vtab"), t16("\"v\vtab\"")},
        {t16("cr\rff\f"), t16("cr\rff\f")},
        {t16(""), t16("\"\"")},
        {t16("\\\\server\\share"), t16("\\\\server\\share")},
        {t16("trail\\\\ "), t16("\"trail\\\\ \"")},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.written, build({r.argument})) << narrow(r.argument);
    }
    EXPECT_EQ(t16("a \"\" b"), build({t16("a"), t16(""), t16("b")}));
}

TEST(child_command_line, splitting_gives_the_arguments_back) {
    std::vector<text16> arguments = {
        t16("C:\\Program Files\\App\\app.exe"), t16(""), t16("two words"), t16("tab\tin"),
        t16("quote\"in"), t16("back\\slash"), t16("end\\"), t16("end space\\"),
        t16("\\\"lead"), t16("\\\\\\\"three"), text16({0x00e9, 0x4e2d, 0xd83d, 0xde00}), t16("\"\""), t16("\""),
    };
    text16 line = build(arguments);
    EXPECT_EQ(arguments, split_command_line(line));
#if defined(_WIN32)
    EXPECT_EQ(arguments, split_by_platform(line));
#endif
}

// CreateProcessW takes at most 32767 units, its terminator included.
TEST(child_command_line_death, line_of_32767_units_or_more_aborts) {
    // "app.exe" and its separating blank take 8 units, so this argument makes a line of 32767
    // units, one more than fits with the terminator.
    std::vector<text16> arguments = {t16("app.exe"), text16(32767 - 8, 'x')};
    EXPECT_DEATH(build(arguments), "");
    arguments[1] = text16(32800, 'x');
    EXPECT_DEATH(build(arguments), "");
    arguments[1] = text16(32766 - 8, 'x');
    EXPECT_EQ(32766u, build(arguments).size());
    // The same boundary where the limit is reached inside a quoted argument.
    arguments[1] = text16(32766 - 10, 'x');
    arguments[1][0] = ' ';
    EXPECT_EQ(32766u, build(arguments).size());
    arguments[1].push_back('x');
    EXPECT_DEATH(build(arguments), "");
}
