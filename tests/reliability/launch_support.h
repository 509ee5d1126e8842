// What the reliability tests share: the launcher beside them, a temporary
// folder of their own per run, and the test application's report.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "run_process.h"

// Path of a launcher (or helper) built into the test programs' folder.
std::wstring beside_tests(const wchar_t* name);

// A fresh folder that a run uses as TMP and TEMP, so whatever the run
// leaves behind is seen; removed with its report files at the end.
struct run_folder {
    std::wstring temp;
    std::wstring report_path;
    explicit run_folder(const std::wstring& temp_folder = make_temp_folder(L"ombrix_rel"));
    ~run_folder();
    process_options options(const std::wstring& executable) const;
};

// The value of key in a test application report (values are hex-encoded
// UTF-8, "pid" excepted); empty when the key is absent.
std::wstring report_value(const std::string& report, const char* key);

// Waits (up to timeout_ms) until the report at path is complete, and
// returns its text; empty if it never was.
std::string wait_for_report(const std::wstring& path, DWORD timeout_ms);

// Runs o, with its test application's report going somewhere
// (TESTAPP_REPORT), the application waiting until every path in to_go is
// gone, or a minute has passed: work the launcher does beside the
// application (the sweep of abandoned runs) has as long as it needs,
// however busy the machine.
process_result run_until_gone(process_options o, const std::vector<std::wstring>& to_go);

// The folder part of a path.
std::wstring parent_folder(const std::wstring& path);

// <disk>\run, made now, on the 2 MiB disk that tests/reliability/small_disk.sh
// mounts and names in RELIABILITY_SMALL_DISK. Empty, with *why saying what
// is wrong, when the variable is unset, the disk is not the small one, or
// the folder can't be made.
std::wstring make_small_disk_run_folder(std::string* why);

// True when err is exactly the launcher's report of a file it could not
// write, the system's error code matching code_pattern (a regex).
bool is_write_failure_report(const std::string& err, const char* code_pattern);
