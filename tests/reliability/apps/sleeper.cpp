// A stand-in for a running application in the console event tests: sleeps,
// holding a file open without sharing so its folder cannot be deleted under
// it (FILE.open appears once it is open), then exits with the given code.
// With "member", it holds FILE as the processes of a run hold its mark:
// sharing reading and writing.
//   sleeper MILLISECONDS EXIT_CODE [FILE [member]]
#include <windows.h>

#include <stdlib.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (argc > 3) {
        DWORD sharing = argc > 4 && std::wstring(argv[4]) == L"member" ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
        file = CreateFileW(argv[3], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(CreateFileW((std::wstring(argv[3]) + L".open").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                0, nullptr));
    }
    Sleep(wcstoul(argv[1], nullptr, 10));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return static_cast<int>(wcstoul(argv[2], nullptr, 0));
}
