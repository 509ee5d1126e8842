// Runs the cross tools (windres, the compiler driver) directly, never
// through a shell, since their arguments hold user-given paths and texts.
#pragma once
#include <string>
#include <vector>

// Needs argv[0] a program name looked up in PATH, and directory an existing
// folder. Runs it there in a process group of its own (stopped with the
// packer, see interrupt_cleanup.h) with stdin from /dev/null and stdout and
// stderr into log_path, and waits. True when it exits with status 0.
// Otherwise reports "error: <what> failed ..." and copies the log to stderr.
bool run_tool(const std::vector<std::string>& argv, const std::string& directory, const std::string& log_path,
              const char* what);

// True when run_tool would find program (a name without '/'): an
// executable regular file in a folder of PATH, or of the system's default
// search path when PATH is unset.
bool tool_in_path(const std::string& program);
