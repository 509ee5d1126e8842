// The splitting that the child's runtime applies to its command line, for
// round-trip checks where the platform's own parser is not at hand:
// blanks and tabs separate arguments outside quotation marks; 2n
// backslashes before a quotation mark give n and the mark toggles quoting;
// 2n+1 give n and a literal mark; other backslashes are literal. The first
// argument is taken up to the first blank or tab, quotation marks only
// grouping (no escapes), as a program name is.
#pragma once
#include <string>
#include <vector>

template <typename unit>
std::vector<std::basic_string<unit>> split_command_line(const std::basic_string<unit>& line) {
    std::vector<std::basic_string<unit>> out;
    size_t i = 0, n = line.size();
    std::basic_string<unit> first;
    bool quoted = false;
    for (; i < n; ++i) {
        unit c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            break;
        } else {
            first.push_back(c);
        }
    }
    out.push_back(first);
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::basic_string<unit> argument;
        quoted = false;
        while (i < n) {
            unit c = line[i];
            if (c == '\\') {
                size_t backslashes = 0;
                while (i < n && line[i] == '\\') ++backslashes, ++i;
                if (i < n && line[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument.push_back('"');
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // A doubled mark inside quotes stands for one mark.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    argument.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t')) break;
            argument.push_back(c);
            ++i;
        }
        out.push_back(argument);
    }
    return out;
}
