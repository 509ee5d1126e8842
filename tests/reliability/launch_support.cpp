/*
 * Helpers that the reliability tests share for launching the test application and reading what it
 * leaves behind. A run_folder gives each run its own TMP/TEMP folder and a report path beside it,
 * and removes both when it is destroyed. The application writes its report to the path in
 * TESTAPP_REPORT; wait_for_report polls until the report is complete, and report_value reads keys
 * out of it. run_until_gone holds the application on a wait file until the launcher's side work
 * has removed the given paths.
 */
#include "launch_support.h"

#include <stdio.h>

#include <regex>
#include <thread>

#include "report_lines.h"

std::wstring beside_tests(const wchar_t* name) { return test_program_directory() + L"\\" + name + L".exe"; }

// The report is a sibling file, not inside temp, so listing temp for leftovers does not see it.
run_folder::run_folder(const std::wstring& temp_folder) : temp(temp_folder), report_path(temp_folder + L".report") {}

run_folder::~run_folder() {
    remove_tree(temp);
    DeleteFileW(report_path.c_str());
}

process_options run_folder::options(const std::wstring& executable) const {
    process_options o;
    o.command_line = quote_command_line({executable});
    o.environment[L"TMP"] = temp;
    o.environment[L"TEMP"] = temp;
    o.environment[L"TESTAPP_REPORT"] = report_path;
    return o;
}

static std::wstring unhex(const std::string& hex) {
    std::string bytes;
    // Each pair of hex digits becomes one byte, so "4142" gives "AB"; an odd last digit is
    // dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return from_utf8(bytes);
}

std::wstring report_value(const std::string& report, const char* key) {
    std::string prefix = std::string(key) + "=";
    // The key counts only at the start of the text or right after a newline, so a key that merely
    // ends in "pid=" is not taken.
    size_t at = report.compare(0, prefix.size(), prefix) == 0 ? 0 : report.find("\n" + prefix);
    if (at == std::string::npos) return L"";
    if (at != 0) ++at;
    size_t start = at + prefix.size();
    // With no newline after the value, find gives npos and substr takes the rest of the text.
    std::string value = report.substr(start, report.find('\n', start) - start);
    return prefix == "pid=" ? from_utf8(value) : unhex(value);
}

std::string wait_for_report(const std::wstring& path, DWORD timeout_ms) {
    // The application writes the whole report with one write; its last
    // handoff line comes after the pid, so once it is there the rest is too.
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeout_ms; Sleep(50)) {
        std::string text = read_file(path);
        // An empty text fails the find first, so back() is never called on it.
        if (text.find("\nOMBRIX_ORIGINAL_ARGV0=") != std::string::npos && text.back() == '\n') return text;
    }
    return "";
}

std::wstring parent_folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring make_small_disk_run_folder(std::string* why) {
    wchar_t small_disk[MAX_PATH] = {};
    GetEnvironmentVariableW(L"RELIABILITY_SMALL_DISK", small_disk, MAX_PATH);
    if (small_disk[0] == 0) {
        *why = "RELIABILITY_SMALL_DISK is not set: run this test through tests/reliability/small_disk.sh (ctest "
               "does), which mounts a 2 MiB tmpfs";
        return L"";
    }
    ULARGE_INTEGER free_bytes = {};
    // The payloads that fill it hold a file of several megabytes.
    if (!GetDiskFreeSpaceExW(small_disk, &free_bytes, nullptr, nullptr) || free_bytes.QuadPart >= 4000000u) {
        *why = to_utf8(small_disk) + " is not the small disk";
        return L"";
    }
    std::wstring temp = std::wstring(small_disk) + L"\\run";
    if (!CreateDirectoryW(temp.c_str(), nullptr)) {
        *why = "can't make " + to_utf8(temp);
        return L"";
    }
    return temp;
}

bool is_write_failure_report(const std::string& err, const char* code_pattern) {
    const std::string pattern = report_pattern(report_unpack_failed, std::string(code_pattern) + "\\] [^\r\n]+");
    return std::regex_match(err, std::regex(pattern));
}

process_result run_until_gone(process_options o, const std::vector<std::wstring>& to_go) {
    const std::wstring go = o.environment[L"TESTAPP_REPORT"] + L".gone";
    // A stale go file from an earlier run would release the application at once.
    DeleteFileW(go.c_str());
    o.environment[L"TESTAPP_WAIT_FILE"] = go;
    process_result r;
    // The thread gets its own copy of o; r is read only after join.
    std::thread launch([&r, o] { r = run_process(o); });
    auto gone = [&to_go] {
        for (const std::wstring& path : to_go)
            if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
        return true;
    };
    // The go file is written after 60 s even if some paths remain, so the run always ends.
    for (ULONGLONG start = GetTickCount64(); !gone() && GetTickCount64() - start < 60000;) Sleep(20);
    write_file(go, "go");
    launch.join();
    DeleteFileW(go.c_str());
    return r;
}
