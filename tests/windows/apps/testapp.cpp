// The test application: a DLL exporting run_code, packed as the first entry
// of the test launchers; built with TESTAPP_PROGRAM, the same as an
// ordinary program (a GUI one, and a console one), packed as it is, whose
// own path stands for the module's. What it does is chosen by TESTAPP_
// variables:
//   TESTAPP_REPORT  file to write what it sees to (UTF-8, one key=value a line,
//                   values hex-encoded UTF-8 so any text survives)
//   TESTAPP_STDOUT  text to print on standard output
//   TESTAPP_ECHO    copy standard input to standard output, to its end
//   TESTAPP_SLEEP_MS  pause before returning
//   TESTAPP_HOLD    command line of a process to start and leave running;
//                   %MODULE% in it stands for the module path
//   TESTAPP_NESTED  start this same executable again (report to
//                   TESTAPP_NESTED_REPORT) and wait for it
//   TESTAPP_SPAWN_MS  start this same executable again without waiting for
//                   it; it sleeps this long, reports to TESTAPP_SPAWN_REPORT
//                   and, before it returns, to that name with ".final"
//                   appended, and spawns nothing itself
//   TESTAPP_WAIT_FILE  after the pause, wait until this file exists
//   TESTAPP_CRASH   write through a null pointer
//   TESTAPP_DEEP_TREE  make a chain of up to that many nested folders below
//                   the module's folder, as deep as the platform allows, with
//                   a read-only file at the bottom; prints "deep=N" (the
//                   levels made) on standard output
//   TESTAPP_EXIT    the exit code to return (decimal, -1, or 0x...)
//   TESTAPP_ENTERED file to write the performance counter to, in decimal,
//                   first thing when run_code is entered
//   TESTAPP_FINAL_REPORT  file to write the report to again just before
//                   returning, so a test sees what the folder held to the end
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[32768];
    DWORD n = GetEnvironmentVariableW(name, value, 32768);
    return n > 0 && n < 32768 ? std::wstring(value, n) : std::wstring();
}

std::string hex_utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : utf8) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// FNV-1a of a file's bytes, so the test can compare contents without
// copying them out.
unsigned long long file_hash(const std::wstring& path, unsigned long long* size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    unsigned long long hash = 14695981039346656037ull;
    *size = 0;
    if (file == INVALID_HANDLE_VALUE) return 0;
    static unsigned char buffer[65536];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        for (DWORD i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
        *size += n;
    }
    CloseHandle(file);
    return hash;
}

void list_files(const std::wstring& root, const std::wstring& relative, std::string* out) {
    WIN32_FIND_DATAW data;
    std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            list_files(root, path, out);
        } else {
            unsigned long long size = 0;
            unsigned long long hash = file_hash(root + L"\\" + path, &size);
            char numbers[64];
            snprintf(numbers, sizeof numbers, " %llu %016llx", size, hash);
            *out += "file=" + hex_utf8(path) + numbers + "\n";
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void write_report(const std::wstring& path, int argc, wchar_t** argv, const wchar_t* module_path) {
    std::string report = "argc=" + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) report += "argv=" + hex_utf8(argv[i]) + "\n";
    report += "argv_end=" + hex_utf8(argv[argc] == nullptr ? L"null" : L"more") + "\n";
    report += "module=" + hex_utf8(module_path) + "\n";
    wchar_t cwd[4096];
    GetCurrentDirectoryW(4096, cwd);
    report += "cwd=" + hex_utf8(cwd) + "\n";
    report += "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    const wchar_t* names[] = {L"OMBRIX_ONEFILE_PARENT", L"OMBRIX_ONEFILE_TIME_US", L"OMBRIX_ONEFILE_RANDOM",
                              L"OMBRIX_ONEFILE_START", L"OMBRIX_ONEFILE_DIRECTORY", L"OMBRIX_ORIGINAL_ARGV0"};
    for (const wchar_t* name : names) {
        std::wstring wide(name);
        report += std::string(wide.begin(), wide.end()) + "=" + hex_utf8(variable(name)) + "\n";
    }
    std::wstring module(module_path);
    list_files(module.substr(0, module.find_last_of(L'\\')), L"", &report);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
}

DWORD start_and_wait(std::wstring command_line, bool wait) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xBADBAD;
    DWORD code = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Folders one unit long make the deepest chain a path can hold.
void make_deep_tree(const std::wstring& top, unsigned long levels) {
    std::wstring path = top.compare(0, 4, L"\\\\?\\") == 0 ? top : L"\\\\?\\" + top;
    unsigned long made = 0;
    for (; made < levels; ++made) {
        if (!CreateDirectoryW((path + L"\\d").c_str(), nullptr)) break;
        path += L"\\d";
    }
    HANDLE file =
        CreateFileW((path + L"\\r").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    printf("deep=%lu", made);
    fflush(stdout);
}

void write_entry_time(const std::wstring& path) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    std::string text = std::to_string(now.QuadPart);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void echo_input() {
    char buffer[4096];
    DWORD n = 0, written = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) WriteFile(out, buffer, n, &written, nullptr);
}

std::wstring own_executable() {
    wchar_t self[4096];
    GetModuleFileNameW(nullptr, self, 4096);
    return self;
}

}  // namespace

extern "C" __declspec(dllexport) int run_code(int argc, wchar_t** argv, const wchar_t* module_path) {
    std::wstring entered = variable(L"TESTAPP_ENTERED");
    if (!entered.empty()) write_entry_time(entered);
    // Read before the spawn below changes them for the spawned process.
    std::wstring sleep_ms = variable(L"TESTAPP_SLEEP_MS");
    std::wstring final_report = variable(L"TESTAPP_FINAL_REPORT");
    std::wstring wait_file = variable(L"TESTAPP_WAIT_FILE");
    std::wstring report = variable(L"TESTAPP_REPORT");
    if (!report.empty()) write_report(report, argc, argv, module_path);
    std::wstring text = variable(L"TESTAPP_STDOUT");
    if (!text.empty()) {
        fputws(text.c_str(), stdout);
        fflush(stdout);
    }
    if (!variable(L"TESTAPP_ECHO").empty()) echo_input();
    std::wstring deep = variable(L"TESTAPP_DEEP_TREE");
    if (!deep.empty()) {
        std::wstring module(module_path);
        make_deep_tree(module.substr(0, module.find_last_of(L'\\')), wcstoul(deep.c_str(), nullptr, 10));
    }
    std::wstring hold = variable(L"TESTAPP_HOLD");
    if (!hold.empty()) {
        size_t at = hold.find(L"%MODULE%");
        if (at != std::wstring::npos) hold.replace(at, 8, module_path);
        start_and_wait(hold, false);
    }
    if (!variable(L"TESTAPP_NESTED").empty()) {
        SetEnvironmentVariableW(L"TESTAPP_NESTED", nullptr);
        SetEnvironmentVariableW(L"TESTAPP_REPORT", variable(L"TESTAPP_NESTED_REPORT").c_str());
        DWORD nested = start_and_wait(L"\"" + own_executable() + L"\" nested", true);
        if (nested != 0) return static_cast<int>(nested);
    }
    std::wstring spawn_ms = variable(L"TESTAPP_SPAWN_MS");
    if (!spawn_ms.empty()) {
        SetEnvironmentVariableW(L"TESTAPP_SPAWN_MS", nullptr);
        SetEnvironmentVariableW(L"TESTAPP_ENTERED", nullptr);
        SetEnvironmentVariableW(L"TESTAPP_WAIT_FILE", nullptr);
        SetEnvironmentVariableW(L"TESTAPP_SLEEP_MS", spawn_ms.c_str());
        SetEnvironmentVariableW(L"TESTAPP_REPORT", variable(L"TESTAPP_SPAWN_REPORT").c_str());
        SetEnvironmentVariableW(L"TESTAPP_FINAL_REPORT", (variable(L"TESTAPP_SPAWN_REPORT") + L".final").c_str());
        start_and_wait(L"\"" + own_executable() + L"\" spawned", false);
    }
    if (!sleep_ms.empty()) Sleep(wcstoul(sleep_ms.c_str(), nullptr, 10));
    while (!wait_file.empty() && GetFileAttributesW(wait_file.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    if (!final_report.empty()) write_report(final_report, argc, argv, module_path);
    if (!variable(L"TESTAPP_CRASH").empty()) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    std::wstring code = variable(L"TESTAPP_EXIT");
    if (code.empty()) return 0;
    if (code[0] == L'-') return static_cast<int>(wcstol(code.c_str(), nullptr, 10));
    return static_cast<int>(wcstoul(code.c_str(), nullptr, 0));
}

#ifdef TESTAPP_PROGRAM
int wmain(int argc, wchar_t** argv) { return run_code(argc, argv, own_executable().c_str()); }
#endif
