// docs/application.md's table of messages against the launcher's one table
// of reports (base/reports.h): every report documented, on its stream, with
// its text, and every documented line one of the launcher's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/reports.h"

namespace {

struct documented_line {
    std::string stream;
    std::string line;
    std::string what;
};

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The rows of the table headed "| Stream | Line | What happened |".
std::vector<documented_line> documented_lines() {
    std::ifstream doc(OMBRIX_APPLICATION_DOC);
    std::vector<documented_line> rows;
    bool in_table = false;
    for (std::string text; std::getline(doc, text);) {
        if (text.rfind("| Stream | Line |", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table || text.rfind("|---", 0) == 0) continue;
        if (text.empty() || text[0] != '|') break;
        std::vector<std::string> cells;
        for (size_t at = 1; at < text.size();) {
            size_t bar = text.find(" | ", at);
            if (bar == std::string::npos) bar = text.rfind('|');
            cells.push_back(trimmed(text.substr(at, bar - at)));
            at = bar + 2;
        }
        if (cells.size() >= 3 && cells[1].size() >= 2 && cells[1].front() == '`' && cells[1].back() == '`')
            rows.push_back({cells[0], cells[1].substr(1, cells[1].size() - 2), cells[2]});
        else
            rows.push_back({cells.empty() ? "" : cells[0], "", text});
    }
    return rows;
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when the documented line is one that report row writes: its text
// alone, its text with a system error, or its text, a path or template and
// its closing text.
bool documents(const documented_line& doc, const report_row& row) {
    if (doc.stream != (row.stream == report_to_stdout ? "stdout" : "stderr")) return false;
    switch (row.detail) {
        case detail_none: return doc.line == row.text;
        case detail_system_error: return starts_with(doc.line, std::string(row.text) + " ([Error ") && ends_with(doc.line, ")");
        case detail_quoted:
            return doc.line.size() > std::string(row.text).size() + std::string(row.closing).size() &&
                   starts_with(doc.line, row.text) && ends_with(doc.line, row.closing);
        case detail_quoted_system_error: {
            const size_t error = doc.line.find(std::string(row.closing) + " ([Error ");
            return starts_with(doc.line, row.text) && error != std::string::npos &&
                   error > std::string(row.text).size() && ends_with(doc.line, ")");
        }
    }
    return false;
}

}  // namespace

TEST(reports_documented, the_messages_table_holds_every_report_and_nothing_else) {
    std::vector<documented_line> rows = documented_lines();
    ASSERT_FALSE(rows.empty()) << "no table headed '| Stream | Line |' in " << OMBRIX_APPLICATION_DOC;
    std::vector<bool> documented(report_count, false);
    for (const documented_line& doc : rows) {
        bool known = false;
        for (int which = 0; which < report_count; ++which) {
            const report_row& row = report_row_of(static_cast<report>(which));
            if (!documents(doc, row)) continue;
            known = documented[which] = true;
            // How the process ends after a report that aborts is said on its row.
            if (row.ending == ends_with_fail_fast) {
                EXPECT_NE(std::string::npos, doc.what.find("0xC0000409")) << doc.line;
            }
        }
        EXPECT_TRUE(known) << "documented, but no report of the launcher's: " << doc.stream << " " << doc.line;
    }
    for (int which = 0; which < report_count; ++which)
        EXPECT_TRUE(documented[which]) << "not in the messages table: " << report_row_of(static_cast<report>(which)).text;
}
