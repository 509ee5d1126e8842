// Starting programs and reading their time stamps, for the Windows
// benchmarks run under Wine.
#pragma once
#include <windows.h>

#include <psapi.h>

#include <string>

// QueryPerformanceCounter ticks as seconds, and the counter now.
double qpc_seconds(long long ticks);
long long qpc_now();

// UTF-8 of a wide text of at most MAX_PATH * 4 bytes, for messages.
std::string narrow(const wchar_t* text);

// The temporary folder's path with leaf appended.
std::wstring temp_path(const wchar_t* leaf);

struct run_record {
    bool ok;
    DWORD exit_code;
    long long started_qpc;  // just before CreateProcess
    long long ended_qpc;    // the wait on the process returned
    PROCESS_MEMORY_COUNTERS_EX memory;  // read after the end, or the last poll
};

// Starts command_line and waits for it; with poll_ms > 0 also reads its
// memory counters that often while it runs, where the system can't read
// them after the end. A failed start is reported and gives ok == false.
run_record run_program(const std::wstring& command_line, DWORD poll_ms);

// The number after "key=" in the report file at path (one key=value a
// line, as the benchmark's programs write them); -1 when absent.
long long report_value(const std::wstring& path, const char* key);

// A pause before each timed start, for the file system to finish what the
// step before set going (a deletion's freeing, a write-back).
static const DWORD settle_ms = 300;

// One start of program, after the pause: seconds from just before
// CreateProcess until its entry (or run_code) wrote "entered_qpc" into
// report; negative, with a message, when it failed.
double time_to_entry(const wchar_t* program, const std::wstring& report);

// One start of program, after the pause: seconds from the return of its
// run_code (the "returned_qpc" it wrote into report) until the program has
// ended, as a program waiting for it sees it; negative, with a message,
// when it failed.
double time_after_return(const wchar_t* program, const std::wstring& report);
