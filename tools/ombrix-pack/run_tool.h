// Runs the cross tools (windres, the compiler driver) directly, never
// through a shell, since their arguments hold user-given paths and texts.
#pragma once
#include <string>
#include <vector>

// Needs argv[0] a program name looked up in PATH, and directory an existing
// folder. Runs it there with stdin from /dev/null and stdout and stderr
// into log_path, and waits. True when it exits with status 0. Otherwise
// reports "error: <what> failed ..." and copies the log to stderr.
bool run_tool(const std::vector<std::string>& argv, const std::string& directory, const std::string& log_path,
              const char* what);
