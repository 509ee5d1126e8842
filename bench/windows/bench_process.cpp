/*
 * run_program starts a command and records QueryPerformanceCounter stamps around it, plus its
 * memory counters. report_value reads a key back from the file that the started program wrote.
 * timed_run joins the two, so that time_to_entry and time_after_return can subtract the child's
 * own stamp from the parent's start or end stamp.
 */
#include "bench_process.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

double qpc_seconds(long long ticks) {
    // The frequency is read once, on first use, and cached; zero means not yet read.
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

long long qpc_now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::string narrow(const wchar_t* text) {
    char buffer[MAX_PATH * 4];
    // The size passed is the buffer's byte count; a text that doesn't fit makes the call fail, and
    // the result is then empty rather than cut short.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
}

std::wstring temp_path(const wchar_t* leaf) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + leaf;
}

run_record run_program(const std::wstring& command_line, DWORD poll_ms) {
    run_record record = {};
    // CreateProcessW may write into its command line, so it gets this writable, zero-terminated
    // copy.
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    record.started_qpc = qpc_now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "error: can't start %s (%lu)\n", narrow(command_line.c_str()).c_str(), GetLastError());
        return record;
    }
    PROCESS_MEMORY_COUNTERS_EX polled = {};
    if (poll_ms == 0) {
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        // Keeps the poll with the highest peak working set; on a tie the newer sample wins.
        while (WaitForSingleObject(process.hProcess, poll_ms) == WAIT_TIMEOUT) {
            PROCESS_MEMORY_COUNTERS_EX now = {};
            now.cb = sizeof now;
            if (GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&now), sizeof now) &&
                now.PeakWorkingSetSize >= polled.PeakWorkingSetSize)
                polled = now;
        }
    }
    record.ended_qpc = qpc_now();
    record.memory.cb = sizeof record.memory;
    // The final read replaces the polled sample unless it fails or reports a lower peak, as can
    // happen once the process has ended.
    if (!GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&record.memory),
                              sizeof record.memory) ||
        record.memory.PeakWorkingSetSize < polled.PeakWorkingSetSize)
        record.memory = polled;
    GetExitCodeProcess(process.hProcess, &record.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    record.ok = true;
    return record;
}

long long report_value(const std::wstring& path, const char* key) {
    FILE* file = _wfopen(path.c_str(), L"r");
    if (file == nullptr) return -1;
    char line[256];
    long long value = -1;
    size_t n = strlen(key);
    while (fgets(line, sizeof line, file)) {
        // The last matching line wins; a key that is only a prefix of another doesn't match,
        // because the next character must be '='.
        if (strncmp(line, key, n) == 0 && line[n] == '=') value = atoll(line + n + 1);
    }
    fclose(file);
    return value;
}

// One start of program after the pause, with the time stamp key its report
// holds afterwards; false, with a message, when it failed.
static bool timed_run(const wchar_t* program, const std::wstring& report, const char* key, run_record* run,
                      long long* stamp) {
    // Deleting the old report first means that any stamp found was written by this run.
    DeleteFileW(report.c_str());
    Sleep(settle_ms);
    *run = run_program(std::wstring(L"\"") + program + L"\"", 0);
    *stamp = report_value(report, key);
    if (run->ok && run->exit_code == 0 && *stamp >= 0) return true;
    fprintf(stderr, "error: %s failed (exit code %lu, report %s)\n", narrow(program).c_str(), run->exit_code,
            *stamp < 0 ? "missing" : "present");
    return false;
}

double time_to_entry(const wchar_t* program, const std::wstring& report) {
    run_record run;
    long long entered = 0;
    // Example: started at 1000 ticks and entered at 4000 with a frequency of 10,000,000 gives 3000
    // / 1e7 = 0.3 ms.
    return timed_run(program, report, "entered_qpc", &run, &entered) ? qpc_seconds(entered - run.started_qpc) : -1;
}

double time_after_return(const wchar_t* program, const std::wstring& report) {
    run_record run;
    long long returned = 0;
    return timed_run(program, report, "returned_qpc", &run, &returned) ? qpc_seconds(run.ended_qpc - returned) : -1;
}
