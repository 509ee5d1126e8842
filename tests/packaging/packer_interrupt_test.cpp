// ombrix-pack.exe stopped by Ctrl+C: it removes its temporary output and
// ends with STATUS_CONTROL_C_EXIT, as a program stopped by Ctrl+C does; an
// output being committed is finished first. Wine delivers no console event
// to a program started without a console, so the packer's handler runs as
// the system runs it, on a thread of its own (interrupt_now), in a child
// copy of this program with an output half written or being committed.
#include <windows.h>

#include <io.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/interrupt_cleanup.h"
#include "ombrix-pack/host/output_file.h"
#include "ombrix-pack/host/windows_text.h"

namespace {

const DWORD control_c_exit = 0xC000013A;

DWORD WINAPI interrupt_thread(void*) { interrupt_now(); }

void start_interruption() { CloseHandle(CreateThread(nullptr, 0, interrupt_thread, nullptr, 0, nullptr)); }

// The child: an output in folder, half written, or committed while the
// interruption waits.
int run_child(const std::string& mode, const std::string& folder) {
    interrupt_cleanup_install();
    output_file out;
    if (!output_open(folder + "\\app.exe", &out)) return 3;
    const char bytes[] = "half an image";
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(out.fd)), bytes, sizeof bytes, &written, nullptr);
    if (mode == "--writing") {
        start_interruption();
    } else {
        interrupt_hold();
        start_interruption();
        Sleep(300);
        if (!output_commit(&out)) return 4;
        interrupt_release();
    }
    Sleep(INFINITE);
    return 5;
}

// Through the packer's own folder listing, the layer under test.
std::vector<std::string> names_in(const std::wstring& folder) {
    std::vector<std::string> names;
    list_folder(utf8_of(folder), &names);
    return names;
}

struct interruption {
    DWORD exit_code;
    std::vector<std::string> left;
};

interruption interrupt_child(const wchar_t* mode) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = std::wstring(self) + L".scratch";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::string& name : names_in(folder)) DeleteFileW((folder + L"\\" + utf16_of(name)).c_str());
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + mode + L" \"" + folder + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    interruption result = {0, {}};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return result;
    WaitForSingleObject(child.hProcess, 30000);
    GetExitCodeProcess(child.hProcess, &result.exit_code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    result.left = names_in(folder);
    return result;
}

TEST(packer_interrupt, removes_a_half_written_output_and_ends_as_ctrl_c_does) {
    const interruption got = interrupt_child(L"--writing");
    EXPECT_EQ(got.exit_code, control_c_exit);
    EXPECT_TRUE(got.left.empty()) << (got.left.empty() ? "" : got.left[0]);
}

TEST(packer_interrupt, lets_an_output_being_committed_finish) {
    const interruption got = interrupt_child(L"--committing");
    EXPECT_EQ(got.exit_code, control_c_exit);
    EXPECT_EQ(got.left, std::vector<std::string>{"app.exe"});
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3) return run_child(utf8_of(argv[1]), utf8_of(argv[2]));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
