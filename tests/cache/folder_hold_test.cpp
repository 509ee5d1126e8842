// The launcher's hold on a kept folder in use, its stamp, and the
// one-listing check of a kept folder, against the real platform.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "folder_link.h"
#include "folders/folder_hold.h"
#include "folders/kept_complete.h"
#include "folders/kept_stamp.h"
#include "run_process.h"

namespace {

struct scratch {
    std::wstring root = make_temp_folder(L"ombrix_hold");
    ~scratch() { remove_tree(root); }
    std::wstring path(const wchar_t* name) const { return root + L"\\" + name; }
};

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(folder_hold, a_held_folder_can_be_neither_renamed_nor_removed_until_released) {
    scratch s;
    std::wstring folder = s.path(L"held"), moved = s.path(L"moved");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    void* hold = nullptr;
    ASSERT_EQ(hold_taken, hold_folder(folder.c_str(), &hold));
    void* second = nullptr;
    EXPECT_EQ(hold_taken, hold_folder(folder.c_str(), &second)) << "every running copy holds it at once";
    // Files below a held folder are written and removed as usual.
    EXPECT_TRUE(write_file(folder + L"\\inside.txt", "x"));
    EXPECT_TRUE(DeleteFileW((folder + L"\\inside.txt").c_str()));
    EXPECT_FALSE(rename_unheld_folder(folder.c_str(), moved.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    release_folder(second);
    EXPECT_FALSE(rename_unheld_folder(folder.c_str(), moved.c_str())) << "one holder is enough";
    release_folder(hold);
    EXPECT_TRUE(rename_unheld_folder(folder.c_str(), moved.c_str()));
    EXPECT_TRUE(exists(moved));
}

TEST(folder_hold, a_new_folder_is_renamed_by_its_maker_only_and_never_over_another) {
    scratch s;
    std::wstring made = s.path(L"made"), taken = s.path(L"taken"), final_folder = s.path(L"final");
    ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr));
    void* maker = hold_new_folder(made.c_str());
    ASSERT_NE(nullptr, maker);
    void* other = nullptr;
    EXPECT_EQ(hold_busy, hold_folder(made.c_str(), &other)) << "nobody holds it while its maker may rename it";
    EXPECT_FALSE(rename_unheld_folder(made.c_str(), s.path(L"stolen").c_str()));
    unsigned long error = 0;
    EXPECT_EQ(rename_target_exists, rename_held_folder(maker, taken.c_str(), &error));
    EXPECT_EQ(rename_done, rename_held_folder(maker, final_folder.c_str(), &error)) << error;
    release_folder(maker);
    EXPECT_FALSE(exists(made));
    EXPECT_EQ(hold_taken, hold_folder(final_folder.c_str(), &other));
    release_folder(other);
}

TEST(folder_hold, only_plain_folders_are_held) {
    scratch s;
    ASSERT_TRUE(write_file(s.path(L"file"), "x"));
    void* hold = nullptr;
    EXPECT_EQ(hold_missing, hold_folder(s.path(L"nothing").c_str(), &hold));
    EXPECT_EQ(hold_missing, hold_folder(s.path(L"nothing\\below").c_str(), &hold));
    EXPECT_EQ(hold_unusable, hold_folder(s.path(L"file").c_str(), &hold));
    EXPECT_EQ(nullptr, hold_new_folder(s.path(L"file").c_str()));
}

// A link put where the launcher makes or keeps a folder (someone who can
// write there, pointing it at a folder of their own) is neither held nor
// renamed into place. Wine differs: it opens what the link names even when
// asked for the link itself, and shows a plain folder there; the path shows
// the link under both, and the launcher looks at both. hold_new_folder used
// to hold such a link.
TEST(folder_hold, a_link_in_a_folders_place_is_not_held) {
    scratch s;
    ASSERT_TRUE(CreateDirectoryW(s.path(L"outside").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(s.path(L"top").c_str(), nullptr));
    ASSERT_TRUE(make_folder_link(s.path(L"top")));
    std::wstring link = s.path(L"top\\link");
    void* hold = nullptr;
    EXPECT_EQ(hold_unusable, hold_folder(link.c_str(), &hold));
    void* made = hold_new_folder(link.c_str());
    EXPECT_EQ(nullptr, made);
    if (made != nullptr) release_folder(made);
    EXPECT_TRUE(remove_folder_link(s.path(L"top")));
}

// On Windows a folder with a file open anywhere below it can't be renamed
// (access denied), so it counts as in use even where no launcher holds it.
// Wine difference: Wine renames it.
TEST(folder_hold, a_folder_with_an_open_file_below_it_stays_in_place_on_windows) {
    scratch s;
    std::wstring folder = s.path(L"busy");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
    HANDLE file = CreateFileW((folder + L"\\sub\\open.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    bool renamed = rename_unheld_folder(folder.c_str(), s.path(L"moved").c_str());
    DWORD error = GetLastError();
    CloseHandle(file);
    if (running_under_wine()) {
        EXPECT_TRUE(renamed) << "Wine now keeps such a folder in place; the Wine row can go";
    } else {
        EXPECT_FALSE(renamed);
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), error);
    }
}

TEST(kept_stamp, the_stamp_is_written_and_recognised) {
    scratch s;
    EXPECT_FALSE(has_kept_stamp(s.root.c_str()));
    ASSERT_TRUE(write_kept_stamp(s.root.c_str()));
    EXPECT_TRUE(has_kept_stamp(s.root.c_str()));
    EXPECT_EQ("ombrix-onefile cache\r\n", read_file(s.path(L"ombrix-onefile.mark")));
    ASSERT_TRUE(write_file(s.path(L"ombrix-onefile.mark"), "something else\r\n"));
    EXPECT_FALSE(has_kept_stamp(s.root.c_str()));
    EXPECT_FALSE(write_kept_stamp(s.path(L"missing").c_str()));
}

// Counted from one listing: deep folders and paths past MAX_PATH included,
// the stamp at the top not counted, a stamp below it counted as a file.
TEST(kept_complete, counts_every_file_and_its_size_at_any_depth) {
    scratch s;
    std::wstring deep = L"\\\\?\\" + s.root;
    unsigned long long files = 0, bytes = 0;
    for (int level = 0; level < 12; ++level) {
        deep += L"\\" + std::wstring(30, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << level;
        ASSERT_TRUE(write_file(deep + L"\\f.bin", std::string(level * 100, 'x'))) << level;
        files += 1;
        bytes += level * 100;
    }
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(write_file(deep + L"\\ombrix-onefile.mark", "not the top one"));
    files += 1;
    bytes += 15;
    ASSERT_TRUE(write_kept_stamp(s.root.c_str()));
    EXPECT_TRUE(kept_folder_is_complete(s.root.c_str(), files, bytes));
    EXPECT_FALSE(kept_folder_is_complete(s.root.c_str(), files + 1, bytes));
    EXPECT_FALSE(kept_folder_is_complete(s.root.c_str(), files - 1, bytes));
    EXPECT_FALSE(kept_folder_is_complete(s.root.c_str(), files, bytes - 1));
    ASSERT_TRUE(DeleteFileW(s.path(L"ombrix-onefile.mark").c_str()));
    EXPECT_FALSE(kept_folder_is_complete(s.root.c_str(), files, bytes)) << "no stamp, not the launcher's";
    EXPECT_FALSE(kept_folder_is_complete(s.path(L"missing").c_str(), 0, 0));
}
