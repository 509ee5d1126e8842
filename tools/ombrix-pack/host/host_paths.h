// The parts of a path as the system the packer runs on writes them: the
// separator is each system's (host_files_posix.cpp, host_files_windows.cpp),
// the rest is the same on both (host_paths.cpp).
#pragma once
#include <string>

// The separator the system writes between folders, and whether c is one
// ('/' everywhere, '\' on Windows too).
extern const char path_separator;
bool is_path_separator(char c);

// "<folder><separator><name>"
std::string join_path(const std::string& folder, const std::string& name);

// The last component, and what comes before it ("." when nothing does).
std::string path_leaf(const std::string& path);
std::string path_folder(const std::string& path);
