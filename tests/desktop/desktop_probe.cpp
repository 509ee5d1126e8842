// The desktop test's hands and eyes on the Windows side (desktop_test.py):
// it starts a program as a person's desktop or shell would, finds the
// windows it shows and reads what they say, and answers them, printing
// what it saw as key=value lines on its standard output.
//
//   desktop_probe box PROGRAM TITLE READY GO
//       PROGRAM started with no standard handles, as from a shortcut: waits
//       for its message box titled TITLE, writes its text and place to the
//       file READY, waits for the file GO (the screenshot is taken
//       meanwhile), presses OK and prints the exit code.
//   desktop_probe piped PROGRAM TITLE
//       PROGRAM started with pipes for its standard output and error:
//       prints its exit code, what it wrote, and whether a window titled
//       TITLE showed while it ran.
//   desktop_probe own-console PACKER READY GO
//       PACKER started without arguments in a console of its own, as a
//       double-click in Explorer starts it: once the console shows the
//       prompt, writes the console's text to READY, waits for GO, presses a
//       key and prints the exit code and whether it waited.
//   desktop_probe shared-console PACKER [ARGUMENT...]
//       PACKER started in a console this probe shares, as from a shell:
//       prints its exit code and the console's text.
// Every wait is bounded; a probe that gives up says so and ends with 1.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

const DWORD wait_ms = 60000;

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// One line's value with its line breaks and backslashes escaped.
std::string escaped(const std::wstring& text) {
    std::string out;
    for (char c : utf8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\x1b') out += "\\e";
        else out += c;
    }
    return out;
}

void say(const char* key, const std::string& value) {
    printf("%s=%s\n", key, value.c_str());
    fflush(stdout);
}

bool give_up(const char* what) {
    say("gave-up", what);
    return false;
}

bool file_exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

void write_file(const wchar_t* path, const std::string& text) {
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool wait_until(bool (*condition)(void*), void* context, DWORD ms) {
    for (DWORD waited = 0;; waited += 50) {
        if (condition(context)) return true;
        if (waited >= ms) return false;
        Sleep(50);
    }
}

bool go_given(void* path) { return file_exists(static_cast<const wchar_t*>(path)); }

struct box_search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK look_at_window(HWND window, LPARAM context) {
    box_search* search = reinterpret_cast<box_search*>(context);
    wchar_t text[512], kind[64];
    GetWindowTextW(window, text, 512);
    GetClassNameW(window, kind, 64);
    if (wcscmp(text, search->title) == 0 && wcscmp(kind, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The message box titled title, or null.
HWND find_box(const wchar_t* title) {
    box_search search = {title, nullptr};
    EnumWindows(look_at_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct box_wait {
    const wchar_t* title;
    HANDLE process;
    HWND box;
};

// The box shows, or the program has ended without one.
bool box_shows_or_ended(void* context) {
    box_wait* wait = static_cast<box_wait*>(context);
    wait->box = find_box(wait->title);
    return (wait->box != nullptr && IsWindowVisible(wait->box)) || WaitForSingleObject(wait->process, 0) == 0;
}

PROCESS_INFORMATION start(const std::wstring& command, DWORD flags, STARTUPINFOW* startup, bool inherit) {
    PROCESS_INFORMATION process = {};
    std::wstring line = command;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, inherit, flags, nullptr, nullptr, startup, &process))
        say("start-error", std::to_string(GetLastError()));
    return process;
}

void say_exit(HANDLE process) {
    if (WaitForSingleObject(process, wait_ms) != WAIT_OBJECT_0) {
        give_up("the program did not end");
        TerminateProcess(process, 0xDEAD);
        return;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    say("exit", std::to_string(code));
}

int show_box(const wchar_t* program, const wchar_t* title, const wchar_t* ready, const wchar_t* go) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // and every handle null
    PROCESS_INFORMATION process = start(program, 0, &startup, false);
    if (process.hProcess == nullptr) return 1;
    box_wait wait = {title, process.hProcess, nullptr};
    if (!wait_until(box_shows_or_ended, &wait, wait_ms) || wait.box == nullptr) {
        give_up("no message box showed");
        say_exit(process.hProcess);
        return 1;
    }
    wchar_t text[4096] = {};
    GetDlgItemTextW(wait.box, 0xFFFF, text, 4096);  // the box's text
    RECT place = {};
    GetWindowRect(wait.box, &place);
    write_file(ready, "text=" + escaped(text) + "\nplace=" + std::to_string(place.left) + " " +
                          std::to_string(place.top) + " " + std::to_string(place.right) + " " +
                          std::to_string(place.bottom) + "\n");
    if (!wait_until(go_given, const_cast<wchar_t*>(go), wait_ms)) give_up("GO never came");
    say("running-with-box", WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT ? "yes" : "no");
    PostMessageW(wait.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    say_exit(process.hProcess);
    return 0;
}

struct pipe_reading {
    HANDLE pipe;
    std::string bytes;
};

DWORD WINAPI drain(void* context) {
    pipe_reading* reading = static_cast<pipe_reading*>(context);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(reading->pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) reading->bytes.append(buffer, n);
    return 0;
}

int run_piped(const wchar_t* program, const wchar_t* title) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    pipe_reading out = {}, err = {};
    HANDLE out_write = nullptr, err_write = nullptr;
    CreatePipe(&out.pipe, &out_write, &inherit, 0);
    CreatePipe(&err.pipe, &err_write, &inherit, 0);
    SetHandleInformation(out.pipe, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err.pipe, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process = start(program, 0, &startup, true);
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (process.hProcess == nullptr) return 1;
    HANDLE readers[2] = {CreateThread(nullptr, 0, drain, &out, 0, nullptr),
                         CreateThread(nullptr, 0, drain, &err, 0, nullptr)};
    // A box would keep it running: it is looked for until the program ends.
    bool box_seen = false;
    for (DWORD waited = 0; WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT && waited < wait_ms;
         waited += 50) {
        if (HWND box = find_box(title)) {
            box_seen = true;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    say("box", box_seen ? "yes" : "no");
    say_exit(process.hProcess);
    WaitForMultipleObjects(2, readers, TRUE, wait_ms);
    say("out", escaped(std::wstring(out.bytes.begin(), out.bytes.end())));
    say("err", escaped(std::wstring(err.bytes.begin(), err.bytes.end())));
    return 0;
}

// The text of the console this process is attached to, row by row, each
// row's trailing blanks kept.
std::wstring console_text() {
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::wstring text;
    if (screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen, &info)) {
        std::vector<wchar_t> row(info.dwSize.X);
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD got = 0;
            ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &got);
            text += std::wstring(row.data(), got) + L"\n";
        }
    }
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    return text;
}

struct console_watch {
    DWORD process_id;
    std::wstring text;
};

// Attached to the program's console, whose text shows the prompt.
bool prompt_shows(void* context) {
    console_watch* watch = static_cast<console_watch*>(context);
    FreeConsole();
    if (!AttachConsole(watch->process_id)) return false;
    watch->text = console_text();
    return watch->text.find(L"Press any key") != std::wstring::npos;
}

void press_a_key() {
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
    }
    DWORD written = 0;
    WriteConsoleInputW(input, keys, 2, &written);
    CloseHandle(input);
}

int own_console(const wchar_t* packer, const wchar_t* ready, const wchar_t* go) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = start(packer, CREATE_NEW_CONSOLE, &startup, false);
    if (process.hProcess == nullptr) return 1;
    console_watch watch = {process.dwProcessId, L""};
    if (!wait_until(prompt_shows, &watch, wait_ms)) {
        give_up("the prompt never showed");
        say("console", escaped(watch.text));
        TerminateProcess(process.hProcess, 0xDEAD);
        return 1;
    }
    say("console", escaped(watch.text));
    write_file(ready, "prompt\n");
    if (!wait_until(go_given, const_cast<wchar_t*>(go), wait_ms)) give_up("GO never came");
    // Still there after the screenshot: it waits for the key.
    say("waited", WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT ? "yes" : "no");
    press_a_key();
    FreeConsole();
    say_exit(process.hProcess);
    return 0;
}

int shared_console(int argc, wchar_t** argv) {
    FreeConsole();
    if (!AllocConsole()) return give_up("no console could be made"), 1;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE handles[2];
    const wchar_t* names[2] = {L"CONIN$", L"CONOUT$"};
    for (int i = 0; i < 2; ++i)
        handles[i] = CreateFileW(names[i], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[1];
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
    PROCESS_INFORMATION process = start(command, 0, &startup, true);
    if (process.hProcess == nullptr) return 1;
    say_exit(process.hProcess);
    say("console", escaped(console_text()));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"box" && argc == 6) return show_box(argv[2], argv[3], argv[4], argv[5]);
    if (mode == L"piped" && argc == 4) return run_piped(argv[2], argv[3]);
    if (mode == L"own-console" && argc == 5) return own_console(argv[2], argv[3], argv[4]);
    if (mode == L"shared-console" && argc >= 3) return shared_console(argc, argv);
    fprintf(stderr, "usage: see desktop_probe.cpp\n");
    return 2;
}
