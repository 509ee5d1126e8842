// The start-up benchmark's application module (and, built with
// BENCH_APP_PROGRAM, the same code as an ordinary program, whose wmain
// calls run_code): its run_code returns at once,
// after recording when it was entered and how much memory its process holds
// in the file named by BENCH_APP_REPORT (one key=value a line):
//   entered_qpc, returned_qpc   QueryPerformanceCounter at entry and return
//   working_set, peak_working_set, pagefile, peak_pagefile, private_usage
//                               GetProcessMemoryInfo of this process
//   committed_private           committed private bytes found by walking the
//                               address space (VirtualQuery): a heap block
//                               that is committed but never touched, such as
//                               an unused decoder window, shows up here even
//                               where the working set doesn't show it
#include <windows.h>

#include <psapi.h>
#include <stdio.h>

#include "entry_report.h"

static unsigned long long committed_private_bytes() {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION info;
    const char* address = nullptr;
    while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return total;
}

extern "C" __declspec(dllexport) int run_code(int, wchar_t**, const wchar_t*) {
    LARGE_INTEGER entered;
    QueryPerformanceCounter(&entered);
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    unsigned long long committed = committed_private_bytes();
    FILE* report = nullptr;
    entry_report_outcome outcome = open_entry_report(entered.QuadPart, &report);
    if (outcome != entry_report_open) return outcome == entry_report_failed ? 3 : 0;
    fprintf(report, "working_set=%llu\npeak_working_set=%llu\n", (unsigned long long)counters.WorkingSetSize,
            (unsigned long long)counters.PeakWorkingSetSize);
    fprintf(report, "pagefile=%llu\npeak_pagefile=%llu\nprivate_usage=%llu\n",
            (unsigned long long)counters.PagefileUsage, (unsigned long long)counters.PeakPagefileUsage,
            (unsigned long long)counters.PrivateUsage);
    fprintf(report, "committed_private=%llu\n", committed);
    LARGE_INTEGER returned;
    QueryPerformanceCounter(&returned);
    fprintf(report, "returned_qpc=%lld\n", returned.QuadPart);
    fclose(report);
    return 0;
}

#ifdef BENCH_APP_PROGRAM
int wmain(int argc, wchar_t** argv) { return run_code(argc, argv, nullptr); }
#endif
