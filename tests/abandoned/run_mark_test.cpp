// The platform behaviour the run mark relies on, checked with the launcher's
// own openings of folders/run_mark.cpp: who keeps whom out while holding a
// mark, that a killed holder lets go, and where Wine differs from Windows
// on the alternatives the mark does not use.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "abandoned_support.h"
#include "folders/run_mark.h"

namespace {

struct mark_place {
    std::wstring temp = make_temp_folder(L"ombrix_mark");
    std::wstring path = temp + L"\\onefile_1_000000_AAAAAAAAAAA.mark";
    ~mark_place() { remove_tree(temp); }
};

}  // namespace

TEST(run_mark, openings_keep_each_other_out_as_the_sweep_needs) {
    struct row {
        const char* what;
        std::vector<run_mark_opening> held;  // opened in this order first
        run_mark_opening attempt;
        bool opens;  // otherwise it fails with a sharing violation
    } rows[] = {
        {"nobody holds it: a sweeper claims it", {}, open_as_sweeper, true},
        {"the parent holds it: no sweeper", {open_as_parent}, open_as_sweeper, false},
        {"a member holds it: no sweeper", {open_as_member}, open_as_sweeper, false},
        {"the parent holds it: a member joins", {open_as_parent}, open_as_member, true},
        {"parent and a member hold it: another member joins", {open_as_parent, open_as_member}, open_as_member, true},
        {"a member alone (parent killed): another member joins", {open_as_member}, open_as_member, true},
        {"the parent alone: its own claim", {open_as_parent}, open_as_own_claim, true},
        {"parent and a member: no own claim", {open_as_parent, open_as_member}, open_as_own_claim, false},
        {"the parent has claimed: nobody joins", {open_as_parent, open_as_own_claim}, open_as_member, false},
        {"the parent has claimed: no sweeper", {open_as_own_claim}, open_as_sweeper, false},
        {"a sweeper has claimed: nobody joins", {open_as_sweeper}, open_as_member, false},
        {"a sweeper has claimed: no second sweeper", {open_as_sweeper}, open_as_sweeper, false},
        {"a sweeper has claimed: no own claim", {open_as_sweeper}, open_as_own_claim, false},
    };
    for (const row& c : rows) {
        mark_place place;
        // The parent's opening creates the mark; every other finds it.
        if (c.held.empty() || c.held[0] != open_as_parent) {
            ASSERT_TRUE(write_file(place.path, "mark")) << c.what;
        }
        std::vector<void*> handles;
        for (run_mark_opening opening : c.held) {
            handles.push_back(open_run_mark(place.path.c_str(), opening));
            ASSERT_NE(nullptr, handles.back()) << c.what << ": error " << GetLastError();
        }
        void* attempt = open_run_mark(place.path.c_str(), c.attempt);
        DWORD error = GetLastError();
        EXPECT_EQ(c.opens, attempt != nullptr) << c.what;
        if (!c.opens) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), error) << c.what;
        }
        if (attempt != nullptr) CloseHandle(attempt);
        for (void* handle : handles) CloseHandle(handle);
    }
}

TEST(run_mark, a_killed_holder_lets_go_and_a_claim_deletes_the_mark) {
    mark_place place;
    ASSERT_TRUE(write_file(place.path, "mark"));
    // sleeper holds the file for reading, sharing nothing, like a member.
    std::wstring command_line = quote_command_line({beside_tests(L"sleeper"), L"600000", L"0", place.path});
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &holder));
    for (ULONGLONG start = GetTickCount64(); !path_exists(place.path + L".open");) {
        ASSERT_LT(GetTickCount64() - start, wait_limit_ms) << "the holder never opened the mark";
        Sleep(20);
    }
    EXPECT_EQ(nullptr, open_run_mark(place.path.c_str(), open_as_sweeper));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(DeleteFileW(place.path.c_str())) << "a plain delete took a held mark";

    TerminateProcess(holder.hProcess, 1);
    WaitForSingleObject(holder.hProcess, INFINITE);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    void* claim = open_run_mark(place.path.c_str(), open_as_sweeper);
    ASSERT_NE(nullptr, claim) << "the killed holder still keeps the mark, error " << GetLastError();
    // The folder beside it is gone, so the claim's end deletes the mark.
    std::wstring folder = place.path.substr(0, place.path.size() - 5);
    release_claimed_run(claim, folder.c_str());
    EXPECT_FALSE(path_exists(place.path));
}

TEST(run_mark, a_mark_beside_a_folder_that_is_still_there_stays) {
    mark_place place;
    ASSERT_TRUE(write_file(place.path, "mark"));
    std::wstring folder = place.path.substr(0, place.path.size() - 5);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    void* claim = open_run_mark(place.path.c_str(), open_as_sweeper);
    ASSERT_NE(nullptr, claim);
    release_claimed_run(claim, folder.c_str());
    EXPECT_TRUE(path_exists(place.path));
}

// The alternatives the mark does not use, with what Windows does and what
// Wine 8.0 does instead.
TEST(run_mark, alternatives_not_used_differ_under_wine) {
    // A stream on the folder would mark it without a file beside it. Windows
    // keeps it inside the folder's entry; Wine has no streams and creates a
    // file called "folder:stream" beside the folder.
    mark_place place;
    std::wstring folder = place.temp + L"\\onefile_1_000000_AAAAAAAAAAA";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    HANDLE stream = CreateFileW((folder + L":ombrix").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, stream) << GetLastError();
    CloseHandle(stream);
    size_t entries = list_folder(place.temp).size();
    if (running_under_wine()) EXPECT_EQ(2u, entries) << "Wine 8.0: the stream is a file beside the folder";
    else EXPECT_EQ(1u, entries);

    // Background mode would lower the sweep's I/O priority too; Wine refuses
    // it (error 87) and the sweep falls back to the idle CPU priority.
    BOOL background = SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    DWORD error = GetLastError();
    if (background) SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_END);
    if (running_under_wine()) {
        EXPECT_FALSE(background) << "Wine 8.0 refuses background mode";
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), error);
    } else {
        EXPECT_TRUE(background);
    }
}
