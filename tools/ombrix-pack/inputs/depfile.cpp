/*
 * Turns the recorded inputs into one Makefile rule, with the output as target and each distinct
 * file and folder path as a prerequisite, escaped for Make.
 */
#include "ombrix-pack/inputs/depfile.h"

#include <unordered_set>
#include <vector>

#include "ombrix-pack/common/utf8_text.h"

std::string depfile_escape(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#') escaped += '\\';
        if (c == '$') escaped += '$';
        escaped += c;
    }
    return escaped;
}

bool depfile_rule(const std::string& output, const pack_inputs& inputs, std::string* rule, std::string* why) {
    std::vector<std::string> paths = {output};
    for (const input_file& file : inputs.files) paths.push_back(file.path);
    paths.insert(paths.end(), inputs.folders.begin(), inputs.folders.end());
    for (const std::string& path : paths) {
        // Every path is checked before *rule is written, so *rule is left untouched on failure.
        if (path.find_first_of("\r\n") != std::string::npos) {
            *why = "the path " + printable_path(path) + " holds a line break, which a dependency file cannot hold";
            return false;
        }
    }
    *rule = depfile_escape(output) + ":";
    std::unordered_set<std::string> listed;
    // Starting at 1 skips the output itself. listed drops exact repeats, keeping the first, so a
    // file reached both as the module and inside a folder appears once.
    for (size_t i = 1; i < paths.size(); ++i) {
        if (listed.insert(paths[i]).second) *rule += " \\\n  " + depfile_escape(paths[i]);
    }
    *rule += "\n";
    return true;
}
