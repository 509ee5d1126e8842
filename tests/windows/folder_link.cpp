#include "folder_link.h"

#include <windows.h>

#include "run_process.h"

namespace {

// Runs a Unix tool in folder, and waits (up to 30 s) until done(folder)
// holds: the handle Wine gives for a Unix program is signalled, with exit
// code 1, before the program is through.
bool run_unix_tool(const wchar_t* tool, std::wstring command_line, const std::wstring& folder,
                   bool (*done)(const std::wstring&)) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring path = std::wstring(L"Z:\\bin\\") + tool;
    if (!CreateProcessW(path.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 600 && !done(folder); ++i) Sleep(50);
    return done(folder);
}

bool has_link(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW((folder + L"\\link").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool has_no_link(const std::wstring& folder) {
    return GetFileAttributesW((folder + L"\\link").c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool make_folder_link(const std::wstring& top) {
    if (!running_under_wine())
        return CreateSymbolicLinkW((top + L"\\link").c_str(), L"..\\outside",
                                   SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return run_unix_tool(L"ln", L"ln -s ../outside link", top, has_link);
}

bool remove_folder_link(const std::wstring& top) {
    if (!running_under_wine()) return RemoveDirectoryW((top + L"\\link").c_str()) != 0;
    return run_unix_tool(L"rm", L"rm link", top, has_no_link);
}
