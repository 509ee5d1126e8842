/*
 * Splits and joins paths at whichever separators is_path_separator accepts, searching from the end
 * for the last one.
 */
#include "ombrix-pack/host/host_paths.h"

namespace {

size_t last_separator(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (is_path_separator(path[i - 1])) return i - 1;
    return std::string::npos;
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A folder already ending in a separator, as "C:\" does, gets none added: "C:\" and "x" give
    // "C:\x".
    if (is_path_separator(folder.back())) return folder + name;
    return folder + path_separator + name;
}

std::string path_leaf(const std::string& path) {
    const size_t separator = last_separator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string path_folder(const std::string& path) {
    const size_t separator = last_separator(path);
    if (separator == std::string::npos) return ".";
    // The root keeps its separator: "/", and on Windows "C:\".
    const bool root = separator == 0 || (path_separator == '\\' && separator == 2 && path[1] == ':');
    return path.substr(0, root ? separator + 1 : separator);
}
