#include "launch_support.h"

#include <stdio.h>

std::wstring beside_tests(const wchar_t* name) { return test_program_directory() + L"\\" + name + L".exe"; }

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
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return from_utf8(bytes);
}

std::wstring report_value(const std::string& report, const char* key) {
    std::string prefix = std::string(key) + "=";
    size_t at = report.compare(0, prefix.size(), prefix) == 0 ? 0 : report.find("\n" + prefix);
    if (at == std::string::npos) return L"";
    if (at != 0) ++at;
    size_t start = at + prefix.size();
    std::string value = report.substr(start, report.find('\n', start) - start);
    return prefix == "pid=" ? from_utf8(value) : unhex(value);
}

std::string wait_for_report(const std::wstring& path, DWORD timeout_ms) {
    // The application writes the whole report with one write; its last
    // handoff line comes after the pid, so once it is there the rest is too.
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeout_ms; Sleep(50)) {
        std::string text = read_file(path);
        if (text.find("\nOMBRIX_ORIGINAL_ARGV0=") != std::string::npos && text.back() == '\n') return text;
    }
    return "";
}

std::wstring parent_folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

