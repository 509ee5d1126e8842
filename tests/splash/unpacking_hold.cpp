// The splash test's hold on an unpacking, so that what its screenshot
// "while unpacking" shows does not depend on the machine's speed. Started
// before the launcher, it makes READY once it watches, finds the launcher's
// process by its executable's name and, once HOLD exists (the test makes it
// when it sees a third of the data on disk), suspends the process's first
// thread: the one that decodes the payload (payload/extract.h). The writer
// threads then empty the bounded queue and wait, while the picture's thread
// goes on drawing. It makes HELD once the thread is suspended and resumes
// it once RELEASE exists. Every wait is bounded: after a minute it resumes
// what it held and exits with 1.
//   unpacking_hold EXE_NAME READY HOLD HELD RELEASE
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <wchar.h>

namespace {

const ULONGLONG wait_ms = 60000;

// When the process was created, in 100 ns units; the largest value when
// that can't be known.
unsigned long long process_created_at(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return ~0ull;
    FILETIME created, exited, kernel, user;
    const bool known = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    return known ? (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime : ~0ull;
}

// The id of the first started running process of that executable name, 0
// when none: a default-mode launcher starts its child while it unpacks,
// and the parent is the one that decodes.
DWORD process_named(const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    unsigned long long first_created = ~0ull;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) != 0) continue;
        const unsigned long long created = process_created_at(entry.th32ProcessID);
        if (id == 0 || created < first_created) {
            id = entry.th32ProcessID;
            first_created = created;
        }
    }
    CloseHandle(snapshot);
    return id;
}

// When the thread was created, in 100 ns units; the largest value when
// that can't be known.
unsigned long long created_at(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return ~0ull;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The process's first thread, opened to suspend it; null when none.
HANDLE first_thread_of(DWORD process) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    HANDLE first = nullptr;
    unsigned long long first_created = ~0ull;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        const unsigned long long created = created_at(thread);
        if (first == nullptr || created < first_created) {
            if (first != nullptr) CloseHandle(first);
            first = thread;
            first_created = created;
        } else {
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return first;
}

bool exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool make_file(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Waits, a millisecond at a time, for condition; false after wait_ms.
template <typename condition>
bool wait_until(condition done) {
    for (ULONGLONG start = GetTickCount64(); !done(); Sleep(1))
        if (GetTickCount64() - start >= wait_ms) return false;
    return true;
}

int fail(const char* what) {
    fprintf(stderr, "unpacking_hold: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) return fail("usage: unpacking_hold EXE_NAME READY HOLD HELD RELEASE");
    const wchar_t *exe_name = argv[1], *ready = argv[2], *hold = argv[3], *held = argv[4], *release = argv[5];
    if (!make_file(ready)) return fail("cannot make READY");
    DWORD process = 0;
    if (!wait_until([&] { return (process = process_named(exe_name)) != 0; })) return fail("the launcher never started");
    HANDLE decoder = nullptr;
    if (!wait_until([&] { return (decoder = first_thread_of(process)) != nullptr; }))
        return fail("the launcher's first thread was not found");
    if (!wait_until([&] { return exists(hold); })) return fail("never asked to hold");
    if (SuspendThread(decoder) == static_cast<DWORD>(-1)) return fail("the decoding thread cannot be suspended");
    const bool told = make_file(held);
    const bool released = told && wait_until([&] { return exists(release); });
    ResumeThread(decoder);
    CloseHandle(decoder);
    if (!told) return fail("cannot make HELD");
    return released ? 0 : fail("never released");
}
