// Started by the test application (TESTAPP_HOLD) to launch the same
// executable again once the launcher's parent has ended: waits for the
// process named by the inherited OMBRIX_ONEFILE_PARENT, keeping its handle
// open so the id cannot be handed to another process, then runs EXE with
// TESTAPP_REPORT=REPORT (and no TESTAPP_HOLD, so it holds nothing itself),
// and writes EXE's exit code in decimal to REPORT.done.
//   after_parent REPORT EXE
#include <windows.h>

#include <stdlib.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    wchar_t parent_id[64] = {};
    GetEnvironmentVariableW(L"OMBRIX_ONEFILE_PARENT", parent_id, 64);
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, wcstoul(parent_id, nullptr, 10));
    if (parent == nullptr) return 3;
    WaitForSingleObject(parent, INFINITE);
    SetEnvironmentVariableW(L"TESTAPP_REPORT", argv[1]);
    SetEnvironmentVariableW(L"TESTAPP_HOLD", nullptr);
    std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    DWORD code = 0xBADBAD;
    if (CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(parent);
    std::string text = std::to_string(code);
    HANDLE done = CreateFileW((std::wstring(argv[1]) + L".done").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(done, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(done);
    return 0;
}
