// Helpers shared by the image tests: running tools and picking report lines.
#pragma once
#include <string>
#include <vector>

// Runs command through the shell with standard error joined to standard
// output; *output gets both, *exit_code the exit status (-1 when the command
// could not be started or did not exit normally).
void run_command(const std::string& command, std::string* output, int* exit_code);

// The text in single quotes, safe as one shell word.
std::string shell_word(const std::string& text);

// The whole of path, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

// Writes bytes to path; false when it cannot.
bool write_file(const std::string& path, const std::string& bytes);

// Values of the report lines "key: value", in order.
std::vector<std::string> report_values(const std::string& report, const std::string& key);

// The text between "manifest-begin" and "manifest-end", or "" without one.
std::string report_manifest(const std::string& report);

// ombrix-pe-inspect's report on path; a failing run fails the calling test.
std::string inspect(const std::string& path);
