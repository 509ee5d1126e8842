/*
 * Starts a child process with its standard output and standard error on pipes, and its standard
 * input on a pipe when input is given. The child gets a rebuilt environment block. One thread per
 * pipe drains or feeds it while the caller waits for the exit, up to a timeout. The rest are
 * helpers for the tests: quoting command lines, temporary folders, whole-file reads and writes,
 * and UTF-8 conversion.
 */
#include "run_process.h"

#include "folders/remove_tree.h"

#include <shellapi.h>

#include <thread>

namespace {

// Copies this process's environment into a map, applies each change, and returns a block of
// "name=value\0" entries ending in one more \0, the layout CREATE_UNICODE_ENVIRONMENT expects.
std::wstring build_environment(const std::map<std::wstring, std::wstring>& changes) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* block = GetEnvironmentStringsW();
    for (wchar_t* p = block; *p != 0; p += wcslen(p) + 1) {
        std::wstring entry = p;
        // The search starts at index 1, so an entry whose name begins with '=' keeps that '=' in
        // its name; an entry with no later '=' is dropped.
        size_t eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    for (const auto& change : changes) {
        // Variable names are case-insensitive on Windows.
        for (auto it = variables.begin(); it != variables.end();) {
            // Every spelling of the name that matches without regard to case is erased first, so
            // the child never gets two copies that differ only in case; the change's own spelling
            // is the one kept.
            if (_wcsicmp(it->first.c_str(), change.first.c_str()) == 0) it = variables.erase(it);
            else ++it;
        }
        if (!change.second.empty()) variables[change.first] = change.second;
    }
    std::wstring out;
    for (const auto& v : variables) out += v.first + L"=" + v.second + L'\0';
    out += L'\0';
    return out;
}

// Runs on a thread of its own, so writing a large input does not hold up the wait or the drains.
// Closing the write end afterwards lets the child read end of file.
void feed(HANDLE pipe, const std::string* bytes) {
    DWORD n = 0;
    WriteFile(pipe, bytes->data(), static_cast<DWORD>(bytes->size()), &n, nullptr);
    CloseHandle(pipe);
}

// Reads until ReadFile fails or returns 0 bytes. On a pipe, that happens once every write end is
// closed. read_file uses it on a plain file too.
void drain(HANDLE pipe, std::string* into) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into->append(buffer, n);
}

}  // namespace

process_result run_process(const process_options& options) {
    process_result result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    CreatePipe(&out_read, &out_write, &inherit, 0);
    CreatePipe(&err_read, &err_write, &inherit, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE in_read = nullptr, in_write = nullptr;
    if (options.input != nullptr) {
        CreatePipe(&in_read, &in_write, &inherit, 0);
        // The child must not inherit the write end of its own input; if it did, that end would
        // stay open in the child and the child would never see end of file.
        SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With no_standard_handles, STARTF_USESTDHANDLES is still set but all three handles stay null,
    // so the child starts with none.
    if (!options.no_standard_handles) {
        startup.hStdInput = options.input != nullptr ? in_read : GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out_write;
        startup.hStdError = err_write;
    }
    std::wstring environment = build_environment(options.environment);
    std::wstring command_line = options.command_line;
    PROCESS_INFORMATION process = {};
    // Wine difference: now and then, with other Wine processes starting
    // beside it, Wine's CreateProcessW fails with ERROR_INTERNAL_ERROR (1359)
    // before the program runs at all; Windows has no such failure. Asking
    // again starts it. Any other failure is reported at once.
    BOOL started = FALSE;
    DWORD start_error = 0;
    // Makes at most 5 attempts, 50 ms apart, and retries only while the error is
    // ERROR_INTERNAL_ERROR. A success or any other error leaves the loop at once.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(50);
        // Passes &command_line[0] because CreateProcessW needs a writable command-line buffer, so
        // it gets this local copy and not options.command_line.
        started = CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                 &environment[0],
                                 options.current_directory.empty() ? nullptr : options.current_directory.c_str(),
                                 &startup, &process);
        start_error = started ? 0 : GetLastError();
        if (start_error != ERROR_INTERNAL_ERROR) break;
    }
    // Closes this process's copies of the child's pipe ends once the child has started; otherwise
    // the drains would never see end of file after the child exits.
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (in_read != nullptr) CloseHandle(in_read);
    if (!started) {
        if (in_write != nullptr) CloseHandle(in_write);
        // A start failure gives exit code 0xFFFFFFFF, an empty out, and the system error number in
        // err.
        result.exit_code = 0xFFFFFFFF;
        result.err = "run_process: CreateProcessW failed with " + std::to_string(start_error);
        CloseHandle(out_read);
        CloseHandle(err_read);
        return result;
    }
    if (options.started_id != nullptr) *options.started_id = process.dwProcessId;
    std::thread in_thread;
    if (in_write != nullptr) in_thread = std::thread(feed, in_write, options.input);
    std::thread out_thread(drain, out_read, &result.out);
    std::thread err_thread(drain, err_read, &result.err);
    // On timeout, the child is killed with exit code 0xDEAD and waited for, so GetExitCodeProcess
    // reads that final code.
    if (WaitForSingleObject(process.hProcess, options.timeout_ms) != WAIT_OBJECT_0) {
        result.timed_out = true;
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &result.exit_code);
    if (in_thread.joinable()) in_thread.join();
    out_thread.join();
    err_thread.join();
    CloseHandle(out_read);
    CloseHandle(err_read);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::vector<process_result> run_processes_at_once(const std::vector<process_options>& runs) {
    std::vector<process_result> results(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&results, &runs, i] { results[i] = run_process(runs[i]); });
    for (std::thread& t : threads) t.join();
    return results;
}

std::wstring quote_command_line(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += L' ';
        const std::wstring& a = arguments[i];
        if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += a;
            continue;
        }
        line += L'"';
        size_t backslashes = 0;
        for (wchar_t c : a) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, n pending backslashes become 2n + 1: n doubled, plus one that
            // escapes the quote. Before any other character they stay n.
            line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, L'\\');
        line += L'"';
    }
    return line;
}

std::wstring test_program_directory() {
    wchar_t path[4096];
    GetModuleFileNameW(nullptr, path, 4096);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L'\\'));
}

// Each attempt builds a name from the prefix, the process id, the tick count and a counter that
// rises on every try; the loop goes on until CreateDirectoryW succeeds, so a name that already
// exists just leads to the next one.
std::wstring make_temp_folder(const wchar_t* prefix) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static unsigned counter;
    for (;;) {
        std::wstring path = std::wstring(temp) + prefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++counter);
        if (CreateDirectoryW(path.c_str(), nullptr)) return path;
    }
}

void remove_tree(const std::wstring& path) { remove_directory_tree(path.c_str()); }

// Detects Wine by looking up an ntdll.dll export by name.
bool running_under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string describe(const process_result& r) {
    char code[16];
    // Prints the exit code as eight hex digits; for example, a run that timed out shows
    // 0x0000dead.
    snprintf(code, sizeof code, "0x%08lx", r.exit_code);
    return std::string("exit ") + code + (r.timed_out ? " (timed out)" : "") + "\nstdout: " + r.out +
           "\nstderr: " + r.err;
}

std::vector<std::wstring> list_folder(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    // A pattern with no match and a folder that doesn't exist both give an empty list.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::string read_file(const std::wstring& path) {
    std::string bytes;
    // Shares both read and write, so a file that another process still holds open for writing can
    // be read. A file that cannot be opened gives an empty string, the same as an empty file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    drain(file, &bytes);
    CloseHandle(file);
    return bytes;
}

bool write_file(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // True only when every byte went out; CREATE_ALWAYS has already replaced any earlier contents.
    return ok && written == bytes.size();
}

std::string to_utf8(const std::wstring& text) {
    // Two passes: the first call returns the size needed and the second fills the buffer. The
    // explicit length means no terminator is counted, and an empty text gives an empty result.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring from_utf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
    return out;
}
