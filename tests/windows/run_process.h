// Runs a program the way a user's shell would, from a Windows test: its own
// command line, extra environment variables, standard output and standard
// error captured apart, the full 32-bit exit code.
#pragma once
#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

struct process_result {
    DWORD exit_code = 0;
    std::string out;  // bytes as written, CR LF included
    std::string err;
    bool timed_out = false;
};

struct process_options {
    std::wstring command_line;
    // Set (or, with an empty value, removed) in the child's environment.
    std::map<std::wstring, std::wstring> environment;
    std::wstring current_directory;  // empty: the test's own
    DWORD timeout_ms = 60000;
    bool no_standard_handles = false;  // started as from a desktop shortcut
    // Written to the process's standard input through a pipe, which is then
    // closed; null: the test's own standard input.
    const std::string* input = nullptr;
    // When set, receives the process id as soon as it has started, for a
    // test that must act on the running process (kill it) from another
    // thread.
    std::atomic<DWORD>* started_id = nullptr;
};

process_result run_process(const process_options& options);

// Runs every one of runs at once, each from a thread of its own, and waits
// for them all; the results in the same order.
std::vector<process_result> run_processes_at_once(const std::vector<process_options>& runs);

// A command line that quotes each argument for the usual splitting.
std::wstring quote_command_line(const std::vector<std::wstring>& arguments);

// Path of this test program's folder, without a trailing backslash.
std::wstring test_program_directory();

// A fresh, empty folder under the temporary directory.
std::wstring make_temp_folder(const wchar_t* prefix);

// Removes a folder tree of any path length, plain or in the \\?\ form
// (best effort).
void remove_tree(const std::wstring& path);

// True under Wine, for the test rows where Wine is known to differ from
// Windows (each such row says how).
bool running_under_wine();

// Exit code and both streams of a run, for failure messages.
std::string describe(const process_result& r);

// Names of the entries directly in a folder matching pattern (e.g. L"onefile_*").
std::vector<std::wstring> list_folder(const std::wstring& folder, const wchar_t* pattern = L"*");

std::string read_file(const std::wstring& path);
bool write_file(const std::wstring& path, const std::string& bytes);

std::string to_utf8(const std::wstring& text);
std::wstring from_utf8(const std::string& text);
