// Holds a file open, without sharing, for a while: a stand-in for a process
// that keeps a file of the extraction folder busy. With READY_FILE it makes
// that file once it holds PATH, so whoever started it can wait for the hold
// instead of guessing how long a loaded machine takes to start a process.
// With RELEASE_FILE it holds PATH until that file exists (MILLISECONDS at
// most), then closes PATH and deletes RELEASE_FILE, so whoever released it
// can wait for the file to be free instead of guessing how long that takes.
//   file_holder PATH MILLISECONDS [READY_FILE [RELEASE_FILE]]
#include <windows.h>

#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    // It writes nothing: the standard handles its starter passed on are
    // closed, so that whoever reads the starter's output to its end
    // (run_process) does not wait for the holder as well.
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD which : standard) CloseHandle(GetStdHandle(which));
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    if (argc > 3) {
        HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (ready == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(ready);
    }
    const DWORD most_ms = wcstoul(argv[2], nullptr, 10);
    if (argc > 4) {
        const ULONGLONG start = GetTickCount64();
        while (GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES && GetTickCount64() - start < most_ms) Sleep(10);
    } else {
        Sleep(most_ms);
    }
    CloseHandle(file);
    if (argc > 4) DeleteFileW(argv[4]);
    return 0;
}
