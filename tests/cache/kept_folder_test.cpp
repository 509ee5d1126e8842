// The kept folder's decisions, taken in this process by the launcher's own
// take_kept_folder over a small payload (kept_payload.S), where Wine can't
// show what Windows does: on Windows a folder can't be renamed while a file
// below it is open (access denied; a scanner reads each file just written),
// under Wine it can. rename_refusal_for_tests gives the refusals Windows
// would. Each case runs in a process of its own (a death test that ends
// with 0 when it held), as the launcher's holds and state last as long as
// the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "folders/folder_hold.h"
#include "folders/kept_complete.h"
#include "folders/kept_folder.h"
#include "folders/kept_stamp.h"
#include "run_process.h"

// What the packer writes beside such a payload: make_test_payload's
// app.dll=@100 and sub\b.txt=@5, under an identity of the test's choosing.
extern "C" const unsigned long long payload_entry_count = 2;
extern "C" const unsigned long long payload_content_bytes = 105;
extern "C" const unit16 payload_identity[] = U16("00112233445566aa");
extern "C" const unit16 application_module_name[] = U16("app.dll");

namespace {

struct refusals {
    unsigned long error;
    int times;  // how many renames are refused; -1: all
    int asked = 0;
    bool break_first_build = false;  // the first build loses a file before its rename
    std::wstring base;
};
refusals refusing;

std::wstring filled_sibling(const std::wstring& base) {
    std::vector<std::wstring> names = list_folder(base, L"*.new-*");
    return names.size() == 1 ? base + L"\\" + names[0] : L"";
}

unsigned long refuse(const unit16*) {
    ++refusing.asked;
    // A scanner that quarantined a file just written.
    if (refusing.break_first_build && refusing.asked == 1)
        DeleteFileW((filled_sibling(refusing.base) + L"\\sub\\b.txt").c_str());
    if (refusing.times >= 0 && refusing.asked > refusing.times) return 0;
    return refusing.error;
}

// Fails the death test's process with what went wrong.
void check(bool held, const char* what) {
    if (held) return;
    fprintf(stderr, "%s\n", what);
    fflush(stderr);
    _exit(1);
}

// One named folder per case: the death test's process makes it again by the
// same name, and this process removes it once that one has ended.
struct kept_place {
    std::wstring base;
    std::wstring kept;
    explicit kept_place(int number) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        base = std::wstring(temp) + L"ombrix_kept_" + std::to_wstring(number);
        kept = base + L"\\00112233445566aa";
        remove_tree(base);
        CreateDirectoryW(base.c_str(), nullptr);
    }
    ~kept_place() { remove_tree(base); }
};

// take_kept_folder with the refusals r, in this process; returns the
// folder it left.
std::wstring take_with(const kept_place& place, const refusals& r) {
    refusing = r;
    refusing.base = place.base;
    rename_refusal_for_tests = refuse;
    kept_folder kept;
    locate_kept_folder(&kept, place.base.c_str(), payload_identity);
    unit16 directory[path_capacity];
    take_kept_folder(&kept, directory);
    end_kept_folder_work();
    return directory;
}

bool held_by_this_process(const std::wstring& folder) {
    return !MoveFileExW(folder.c_str(), (folder + L".moved").c_str(), 0) && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

TEST(kept_folder, a_refused_rename_is_tried_again_and_then_run_from_where_it_was_filled) {
    struct row {
        const char* what;
        unsigned long error;
        int times;
        int renames_asked;  // the first try and the retries
        bool in_place;      // otherwise run from the filled folder
    } const rows[] = {
        {"access denied three times (a scanner reading a file below)", ERROR_ACCESS_DENIED, 3, 4, true},
        {"a sharing violation three times", ERROR_SHARING_VIOLATION, 3, 4, true},
        // It used to end the start with exit code 2, and every retry
        // unpacked everything again.
        {"access denied throughout", ERROR_ACCESS_DENIED, -1, 21, false},
        {"another refusal: not tried again", ERROR_INVALID_PARAMETER, -1, 1, false},
    };
    for (const row& c : rows) {
        kept_place place(static_cast<int>(&c - rows));
        EXPECT_EXIT(
            {
                refusals refused = {};
                refused.error = c.error;
                refused.times = c.times;
                std::wstring folder = take_with(place, refused);
                check(refusing.asked == c.renames_asked, "renames asked");
                check(kept_folder_is_complete(folder.c_str(), payload_entry_count, payload_content_bytes),
                      "the folder run from is not complete");
                check(held_by_this_process(folder), "the folder run from is not held");
                if (c.in_place) {
                    check(folder == place.kept, "not the kept folder");
                    check(list_folder(place.base).size() == 1, "more than the kept folder");
                } else {
                    check(folder == filled_sibling(place.base), "not the folder it filled");
                    check(GetFileAttributesW(place.kept.c_str()) == INVALID_FILE_ATTRIBUTES, "a kept folder");
                }
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

// The last of the attempts builds a folder that is then used, not followed
// by a folder of the start's own. Here a broken folder is replaced (first
// attempt), the first build loses a file to a scanner before its rename and
// is replaced too (second and third), and the fourth attempt's build holds.
// The launcher used to unpack once more into a folder of its own.
TEST(kept_folder, a_folder_put_in_place_by_the_last_attempt_is_used) {
    kept_place place(100);
    ASSERT_TRUE(CreateDirectoryW(place.kept.c_str(), nullptr));
    ASSERT_TRUE(write_kept_stamp(place.kept.c_str()));
    ASSERT_TRUE(write_file(place.kept + L"\\app.dll", std::string(100, '\0')));
    EXPECT_EXIT(
        {
            refusals broken_once = {};
            broken_once.break_first_build = true;
            std::wstring folder = take_with(place, broken_once);
            check(refusing.asked == 2, "two builds");
            check(folder == place.kept, "a folder of its own after the last attempt's build");
            check(kept_folder_is_complete(folder.c_str(), payload_entry_count, payload_content_bytes),
                  "not complete");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
