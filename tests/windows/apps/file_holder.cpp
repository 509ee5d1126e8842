// Holds a file open, without sharing, for a while: a stand-in for a process
// that keeps a file of the extraction folder busy. With READY_FILE it makes
// that file once it holds PATH, so whoever started it can wait for the hold
// instead of guessing how long a loaded machine takes to start a process.
//   file_holder PATH MILLISECONDS [READY_FILE]
#include <windows.h>

#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    if (argc > 3) {
        HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (ready == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(ready);
    }
    Sleep(wcstoul(argv[2], nullptr, 10));
    CloseHandle(file);
    return 0;
}
