/*
 * Helpers for the abandoned-folder tests: file-system checks, killing and waiting on processes,
 * and making and copying abandoned runs. make_abandoned_run starts e2e_app through run_process on
 * a thread, with options from app_options, and reads the parent and child ids from its report. It
 * kills both processes and returns the name of the folder left behind; copy_abandoned_run then
 * clones that folder and its mark under new names. Every polling loop here is bounded by
 * wait_limit_ms.
 */
#include "abandoned_support.h"

#include <stdio.h>
#include <tlhelp32.h>

#include <thread>

bool is_directory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool path_exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> list_entries(const std::wstring& folder, bool directories) {
    std::vector<std::wstring> names;
    for (const std::wstring& name : list_folder(folder)) {
        // Each entry's attributes are read by its full path, so an entry whose attributes can't be
        // read counts as a file.
        if (is_directory(folder + L"\\" + name) == directories) names.push_back(name);
    }
    return names;
}

bool kill_process(DWORD id, DWORD code) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) return false;
    // True only when termination succeeded and the process was seen to end within wait_limit_ms.
    bool killed = TerminateProcess(process, code) && WaitForSingleObject(process, wait_limit_ms) == WAIT_OBJECT_0;
    CloseHandle(process);
    return killed;
}

HANDLE hold_mark_as_a_scanner(const run_folder& folder) {
    HANDLE blocker = INVALID_HANDLE_VALUE;
    // Lists TMP again every millisecond until an open succeeds or wait_limit_ms passes.
    for (ULONGLONG start = GetTickCount64(); blocker == INVALID_HANDLE_VALUE && GetTickCount64() - start < wait_limit_ms;
         Sleep(1)) {
        for (const std::wstring& name : list_entries(folder.temp, false)) {
            blocker = CreateFileW((folder.temp + L"\\" + name).c_str(), GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        }
    }
    return blocker;
}

bool has_child_process(DWORD id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    // Stops at the first process whose parent id matches; a failed snapshot reads as no child.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == id;
    CloseHandle(snapshot);
    return found;
}

bool wait_for_process_end(DWORD id, DWORD timeout_ms) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    // An id that can't be opened, such as one already gone, reads as ended.
    if (process == nullptr) return true;
    bool ended = WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::wstring make_abandoned_run(const run_folder& folder) {
    std::wstring report_path = folder.report_path + L".abandoned";
    process_options o = app_options(folder, report_path, 0, 0);
    // Waits for a file that never comes: only the kill ends it.
    o.environment[L"TESTAPP_WAIT_FILE"] = folder.temp + L"\\never";
    process_result r;
    // run_process blocks until the launch ends, which here only the kills bring about, so it runs
    // on a thread; o is captured by copy.
    std::thread launch([&r, o] { r = run_process(o); });
    std::string report = wait_for_report(report_path, wait_limit_ms);
    DWORD parent = wcstoul(report_value(report, "OMBRIX_ONEFILE_PARENT").c_str(), nullptr, 10);
    DWORD child = wcstoul(report_value(report, "pid").c_str(), nullptr, 10);
    // The parent is killed first, then the child; an empty report, one that never came, skips both
    // kills.
    bool killed = !report.empty() && kill_process(parent, 1) && kill_process(child, 1);
    launch.join();
    DeleteFileW(report_path.c_str());
    if (!killed) return L"";
    std::wstring directory = parent_folder(report_value(report, "module"));
    // Keeps the part after the last backslash of the module's folder: for C:\t\run it returns run.
    return directory.substr(directory.find_last_of(L'\\') + 1);
}

static bool copy_tree(const std::wstring& from, const std::wstring& to) {
    if (!CreateDirectoryW(to.c_str(), nullptr)) return false;
    for (const std::wstring& name : list_folder(from)) {
        std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        // Copies never overwrite, so an existing target fails the whole tree.
        if (is_directory(source) ? !copy_tree(source, target) : !CopyFileW(source.c_str(), target.c_str(), TRUE))
            return false;
    }
    return true;
}

std::wstring copy_abandoned_run(const std::wstring& temp, const std::wstring& name, int i) {
    // onefile_<pid>_<microseconds>_<random>: the middle part replaced.
    size_t first = name.find(L'_'), second = name.find(L'_', first + 1), third = name.find(L'_', second + 1);
    wchar_t digits[8];
    swprintf(digits, 8, L"%06d", i);
    // With name onefile_12_345678_abc and i equal to 7, the part between the second and third
    // underscore becomes 000007, giving onefile_12_000007_abc.
    std::wstring copy = name.substr(0, second + 1) + digits + name.substr(third);
    bool copied = copy_tree(temp + L"\\" + name, temp + L"\\" + copy) &&
                  CopyFileW((temp + L"\\" + name + L".mark").c_str(), (temp + L"\\" + copy + L".mark").c_str(), TRUE);
    return copied ? copy : L"";
}

std::string report_files(const std::string& report) {
    std::string files;
    for (size_t start = 0; start < report.size();) {
        size_t end = report.find('\n', start);
        // A last line without a newline runs to the end of the report.
        end = end == std::string::npos ? report.size() : end + 1;
        // Only lines that start with file= are kept, each with its newline.
        if (report.compare(start, 5, "file=") == 0) files += report.substr(start, end - start);
        start = end;
    }
    return files;
}

process_options app_options(const run_folder& folder, const std::wstring& report_path, int exit_code,
                            DWORD pause_ms) {
    process_options o = folder.options(beside_tests(L"e2e_app"));
    o.environment[L"TESTAPP_REPORT"] = report_path;
    o.environment[L"TESTAPP_EXIT"] = std::to_wstring(exit_code);
    o.environment[L"TESTAPP_SLEEP_MS"] = std::to_wstring(pause_ms);
    o.timeout_ms = 120000;
    return o;
}
