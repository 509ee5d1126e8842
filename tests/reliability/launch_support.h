// What the reliability tests share: the launcher beside them, a temporary
// folder of their own per run, and the test application's report.
#pragma once
#include <windows.h>

#include <string>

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

// The folder part of a path.
std::wstring parent_folder(const std::wstring& path);

