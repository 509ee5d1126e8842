// The launcher's tree delete on the platform itself: each form of path it
// may be given, trees past MAX_PATH, read-only files, links, and depth that
// costs no stack.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "folder_link.h"
#include "folders/remove_tree.h"
#include "run_process.h"

namespace {

bool exists(const std::wstring& path) {
    return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A chain of levels folders one unit long below top; returns the lowest.
std::wstring make_chain(const std::wstring& top, int levels) {
    std::wstring path = top;
    for (int i = 0; i < levels; ++i) {
        path += L"\\d";
        if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return L"";
    }
    return path;
}

bool write_read_only(const std::wstring& path) {
    return write_file(L"\\\\?\\" + path, "kept?") &&
           SetFileAttributesW((L"\\\\?\\" + path).c_str(), FILE_ATTRIBUTE_READONLY);
}

// Files, an empty folder, a read-only file, and a chain past MAX_PATH with
// a read-only file at its end.
void make_tree(const std::wstring& top) {
    ASSERT_TRUE(write_file(top + L"\\a.txt", "a"));
    ASSERT_TRUE(CreateDirectoryW((top + L"\\empty").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((top + L"\\data").c_str(), nullptr));
    ASSERT_TRUE(write_read_only(top + L"\\data\\read_only.txt"));
    std::wstring bottom = make_chain(top + L"\\data", 200);
    ASSERT_NE(L"", bottom) << "could not make the chain";
    ASSERT_GT(bottom.size(), static_cast<size_t>(MAX_PATH));
    ASSERT_TRUE(write_read_only(bottom + L"\\r.txt"));
}

// Stack left to the walk below: what the walk and the system calls it
// makes need, and far less than a walk that recurses needs for 300 levels.
const size_t stack_left_to_walk = 64 * 1024;

// Removes the tree at the path in argument with only stack_left_to_walk
// bytes of this thread's stack free: the rest is taken first by a buffer on
// the stack. (A thread created with a small stack won't do: Wine gives it
// more than it asks.)
DWORD WINAPI remove_with_little_stack(void* argument) {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    volatile char here = 0;
    size_t free_bytes = reinterpret_cast<ULONG_PTR>(&here) - low;
    if (free_bytes <= stack_left_to_walk) return 1;
    volatile char* taken = static_cast<char*>(__builtin_alloca(free_bytes - stack_left_to_walk));
    taken[0] = here;
    remove_directory_tree(static_cast<const std::wstring*>(argument)->c_str());
    return taken[0];
}

}  // namespace

TEST(remove_tree, each_path_form_removes_the_whole_tree) {
    // \\?\UNC\server\share is no form Wine reaches (it has no shares); the
    // unit tests of make_long_path_form cover it.
    for (const wchar_t* prefix : {L"", L"\\\\?\\", L"\\\\.\\"}) {
        std::wstring top = make_temp_folder(L"ombrix_tree");
        make_tree(top);
        remove_directory_tree((prefix + top).c_str());
        EXPECT_FALSE(exists(top)) << "prefix " << to_utf8(prefix);
        remove_tree(top);
    }
}

TEST(remove_tree, link_goes_with_the_tree_and_what_it_names_stays) {
    std::wstring base = make_temp_folder(L"ombrix_tree_link");
    std::wstring top = base + L"\\tree";
    ASSERT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((base + L"\\outside").c_str(), nullptr));
    ASSERT_TRUE(write_file(base + L"\\outside\\keep.txt", "keep"));
    ASSERT_TRUE(make_folder_link(top));
    ASSERT_TRUE(exists(top + L"\\link\\keep.txt")) << "the link does not lead to the folder";
    remove_directory_tree(top.c_str());
    EXPECT_TRUE(exists(base + L"\\outside\\keep.txt")) << "the walk followed the link";
    // Wine differs: its RemoveDirectoryW follows a Unix link, even opened
    // as a reparse point, and fails on the folder it names (not empty:
    // error 145), so the link and its folder stay. Windows removes the link.
    if (running_under_wine()) {
        EXPECT_TRUE(exists(top + L"\\link"));
        EXPECT_TRUE(remove_folder_link(top));
    } else {
        EXPECT_FALSE(exists(top));
    }
    remove_tree(base);
    EXPECT_FALSE(exists(base));
}

TEST(remove_tree, a_link_given_as_the_tree_is_not_followed) {
    std::wstring base = make_temp_folder(L"ombrix_tree_root_link");
    ASSERT_TRUE(CreateDirectoryW((base + L"\\outside").c_str(), nullptr));
    ASSERT_TRUE(write_file(base + L"\\outside\\keep.txt", "keep"));
    ASSERT_TRUE(CreateDirectoryW((base + L"\\tree").c_str(), nullptr));
    ASSERT_TRUE(make_folder_link(base + L"\\tree"));
    std::wstring link = base + L"\\tree\\link";
    ASSERT_TRUE(exists(link + L"\\keep.txt")) << "the link does not lead to the folder";
    remove_directory_tree(link.c_str());
    EXPECT_TRUE(exists(base + L"\\outside\\keep.txt")) << "the walk followed the link it was given";
    // Wine differs as above: its RemoveDirectoryW fails on the Unix link.
    // Windows removes the link.
    if (running_under_wine()) EXPECT_TRUE(remove_folder_link(base + L"\\tree"));
    else EXPECT_FALSE(exists(link));
    remove_tree(base);
    EXPECT_FALSE(exists(base));
}

// The walk keeps its place in fixed buffers: with 64 KiB of stack left it
// removes a chain of 300 levels. The recursive walk it replaced took some
// 700 bytes a level and would need about 210 KiB here: it fails this test,
// the tree stays. On the launcher's 1 MiB stack it crashed the parent at
// about 1,450 levels, a depth that Wine makes too slowly for a test
// (docs/reliability.md).
TEST(remove_tree, depth_costs_no_stack) {
    std::wstring top = make_temp_folder(L"ombrix_tree");
    std::wstring bottom = make_chain(top, 300);
    ASSERT_NE(L"", bottom);
    ASSERT_TRUE(write_read_only(bottom + L"\\r.txt"));
    HANDLE thread = CreateThread(nullptr, 0, remove_with_little_stack, &top, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(0u, code) << "the thread had no more than 64 KiB of stack to begin with";
    EXPECT_FALSE(exists(top));
    remove_tree(top);
}
