/*
 * Builds the report lines the end-to-end tests expect from each report's table row. report_line
 * gives the literal line, and report_pattern gives the same line as a regex with the detail left
 * as a pattern. wrote_report matches a captured stream against that regex. Both builders pick one
 * of three shapes from row.detail: a system error in parentheses, a quoted detail followed by the
 * closing text, or both, split at the first "|".
 */
#include "report_lines.h"

#include <regex>

namespace {

// Puts a backslash before each regex metacharacter so the row's fixed text matches only itself;
// for example "a.b" becomes "a\.b".
std::string escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p != 0; ++p) {
        if (std::string("\\^$.|?*+()[]{}/").find(*p) != std::string::npos) out += '\\';
        out += *p;
    }
    return out;
}

}  // namespace

// A quoted system error's detail is the path, then "|", then the error's.
std::string report_pattern(report which, const std::string& detail_pattern) {
    const report_row& row = report_row_of(which);
    std::string pattern = escaped(row.text);
    // detail_pattern is added unescaped, so the caller's regex works as written; only the fixed "
    // ([Error " and ")" are escaped.
    if (row.detail == detail_system_error) pattern += " \\(\\[Error " + detail_pattern + "\\)";
    if (row.detail == detail_quoted) pattern += detail_pattern + escaped(row.closing);
    if (row.detail == detail_quoted_system_error) {
        // With no "|", bar is npos, so the first half takes the whole detail and bar + 1 wraps to
        // 0, which repeats the whole detail as the error part.
        const size_t bar = detail_pattern.find('|');
        pattern += detail_pattern.substr(0, bar) + escaped(row.closing) + " \\(\\[Error " +
                   detail_pattern.substr(bar + 1) + "\\)";
    }
    return pattern + "\r\n";
}

std::string report_line(report which, const std::string& detail) {
    const report_row& row = report_row_of(which);
    std::string line = row.text;
    if (row.detail == detail_system_error) line += " ([Error " + detail + ")";
    if (row.detail == detail_quoted) line += detail + row.closing;
    if (row.detail == detail_quoted_system_error) {
        const size_t bar = detail.find('|');
        line += detail.substr(0, bar) + row.closing + " ([Error " + detail.substr(bar + 1) + ")";
    }
    return line + "\r\n";
}

bool wrote_report(const process_result& r, report which, const std::string& detail_pattern) {
    const bool to_stdout = report_row_of(which).stream == report_to_stdout;
    const std::string& written = to_stdout ? r.out : r.err;
    const std::string& other = to_stdout ? r.err : r.out;
    // regex_match must cover the whole stream, so an extra line fails the check, and so does any
    // byte on the other stream.
    return other.empty() && std::regex_match(written, std::regex(report_pattern(which, detail_pattern)));
}
