// The option table is the one list of the packer's options: README's and
// docs/packaging.md's option tables and ombrix_add_onefile()'s keywords
// are kept equal to it, and --help shows every row.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "ombrix-pack/cli/option_table.h"

namespace {

// Copies the rows out of the table's pointer and count so that loops can use range-for; each
// caller gets a fresh copy.
std::vector<option_row> table_rows() {
    const option_rows table = pack_option_table();
    return std::vector<option_row>(table.rows, table.rows + table.count);
}

// The backticked texts of the first cell of each row of the markdown table
// whose header starts with "| option |".
std::vector<std::string> documented_forms(const std::string& text) {
    // Empty when the text has no such table, which the caller reports as a failure.
    std::vector<std::string> forms;
    const size_t header = text.find("\n| option |");
    if (header == std::string::npos) return forms;
    // The header match starts at the newline before "| option |", so searching from one byte
    // further finds the end of the header line itself.
    size_t at = text.find('\n', header + 1) + 1;
    at = text.find('\n', at) + 1;  // the |---| line
    // Rows continue while lines start with '|'; the first line that does not, or the end of the
    // text, ends the table.
    while (at < text.size() && text[at] == '|') {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // Takes the text between the row's leading '|' and the next '|': for "| `--a X`, `--b` |
        // help |" the cell is " `--a X`, `--b` ".
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        static const std::regex quoted("`([^`]+)`");
        // Every backticked span in the cell is a separate form, so a cell naming two spellings
        // yields two forms.
        for (std::sregex_iterator m(cell.begin(), cell.end(), quoted), none; m != none; ++m) forms.push_back((*m)[1]);
        at = end + 1;
    }
    return forms;
}

// Checks both directions: every documented form must name a row, and every row must be documented.
void expect_documents_every_option(const char* what, const std::string& text) {
    const std::vector<std::string> forms = documented_forms(text);
    ASSERT_FALSE(forms.empty()) << what << " has no option table";
    std::set<std::string> documented;
    for (const std::string& form : forms) {
        // This form matches no row, so it is skipped rather than reported as unknown.
        if (form == "DIRECTORY...") continue;
        bool known = false;
        for (const option_row& row : table_rows()) {
            const std::string bare = std::string("--") + row.long_name;
            // A form counts if it is written exactly as --help shows the option, or as the bare
            // --name without its argument.
            if (form == option_form(row) || form == bare) {
                documented.insert(row.long_name);
                known = true;
            }
        }
        EXPECT_TRUE(known) << what << " documents '" << form << "', which is no option (or not written as --help "
                           << "writes it)";
    }
    // The set holds each name at most once, so a count of 1 means the row was documented at least
    // once.
    for (const option_row& row : table_rows())
        EXPECT_EQ(documented.count(row.long_name), 1u) << what << " does not document --" << row.long_name;
}

TEST(option_table, readme_and_the_packaging_guide_list_every_option) {
    expect_documents_every_option("README.md", file_bytes(OMBRIX_README));
    expect_documents_every_option("docs/packaging.md", file_bytes(PACKAGING_GUIDE));
}

TEST(option_table, cmake_keywords_are_the_options_they_pass) {
    const std::string text = file_bytes(OMBRIX_ONEFILE_CMAKE);
    std::smatch match;
    // Captures the three quoted keyword lists: the flag list set just before
    // cmake_parse_arguments, then the two lists that follow it in the call.
    static const std::regex parse("set\\(flag_keywords \"([A-Z_;]+)\"\\)\\s+cmake_parse_arguments\\(arg \"\\$\\{flag_keywords\\}\" "
                                  "\"([A-Z_;]+)\"\\s+\"([A-Z_;]+)\"");
    ASSERT_TRUE(std::regex_search(text, match, parse)) << "ombrix_add_onefile()'s keywords not found";
    std::set<std::string> keywords;
    // All three lists are merged, so a keyword counts whichever kind it is.
    for (const std::string& list : {std::string(match[1]), std::string(match[2]), std::string(match[3])}) {
        static const std::regex word("[A-Z_]+");
        for (std::sregex_iterator m(list.begin(), list.end(), word), none; m != none; ++m) keywords.insert(m->str());
    }
    // The keywords that name no option: the packed program or module and
    // folders, and what the build tool makes first.
    std::set<std::string> expected = {"PROGRAM", "MODULE", "DIRECTORIES", "DEPENDS"};
    for (const option_row& row : table_rows())
        if (row.cmake_keyword != nullptr) expected.insert(row.cmake_keyword);
    // Set equality fails on a keyword with no row as well as on a row's keyword missing from the
    // function.
    EXPECT_EQ(keywords, expected);

    // Each KEYWORD:--option text in the file must pair a row's keyword with that same row's long
    // name.
    static const std::regex pair("([A-Z_]+):(--[a-z-]+)");
    int pairs = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), pair), none; m != none; ++m, ++pairs) {
        bool matches = false;
        for (const option_row& row : table_rows())
            matches |= row.cmake_keyword != nullptr && (*m)[1] == row.cmake_keyword &&
                       (*m)[2] == std::string("--") + row.long_name;
        EXPECT_TRUE(matches) << "ombrix_add_onefile() passes " << (*m)[1] << " as " << (*m)[2];
    }
    // Guards against the pattern silently matching nothing, which would pass the loop above
    // vacuously.
    EXPECT_GT(pairs, 5);
}

TEST(option_table, help_shows_every_row_and_each_option_sets_something) {
    const std::string usage = pack_usage();
    std::set<std::string> names;
    for (const option_row& row : table_rows()) {
        // Two spaces before and one after, so the form must appear as a whole entry rather than
        // inside a longer one.
        EXPECT_NE(usage.find("  " + option_form(row) + " "), std::string::npos) << option_form(row);
        // insert's second member is false when the name was already seen, which flags a duplicate
        // row.
        EXPECT_TRUE(names.insert(row.long_name).second) << "--" << row.long_name << " twice";
        // Rows whose action is action_set, and only those, must carry an apply function.
        EXPECT_EQ(row.action == action_set, row.apply != nullptr) << "--" << row.long_name;
        const std::string help = row.help;
        // Walks the help one line at a time; with start <= size, a final empty line is checked
        // too. For "ab\ncd" (size 5), the lines are [0,2) and [3,5), then start becomes 6 and the
        // loop ends.
        for (size_t start = 0, end; start <= help.size(); start = end + 1) {
            end = help.find('\n', start);
            if (end == std::string::npos) end = help.size();
            // No help line may exceed 56 characters.
            EXPECT_LE(end - start, 56u) << "--" << row.long_name << ": " << help.substr(start, end - start);
        }
    }
}

}  // namespace
