// Where the launcher unpacks, end to end: the default mode with a folder
// given by --extract-to, and the cached mode (--cache), whose folder is
// kept, shared by every start and repaired when something in it is missing.
// Each test points TMP and TEMP at a folder of its own, so the cached
// launchers of the product "cache_app" unpack below
// <that folder>\ombrix_cache\cache_app, and nothing of one test meets
// another.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "folders/kept_use.h"
#include "folders/kept_use_rule.h"
#include "launch_support.h"

namespace {

// Generous bounds for polling under an emulator on a loaded machine; only
// a hang reaches them.
const DWORD report_wait_ms = 60000;
const char mark_text[] = "ombrix-onefile cache\r\n";

std::wstring full_path(const std::wstring& path) {
    wchar_t full[4096];
    DWORD n = GetFullPathNameW(path.c_str(), 4096, full, nullptr);
    return n > 0 && n < 4096 ? std::wstring(full) : path;
}

std::wstring leaf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// FNV-1a, 64 bits, of a file's bytes, as 16 lowercase hex digits: the
// identity the packer gives a payload.
std::wstring fnv1a_text(const std::string& bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    wchar_t text[17];
    swprintf(text, 17, L"%016llx", hash);
    return text;
}

// The identity of a payload built beside this test's sources.
std::wstring identity_of(const wchar_t* payload) {
    std::string bytes = read_file(test_program_directory() + L"\\..\\tests\\cache\\" + payload + L".payload");
    EXPECT_FALSE(bytes.empty()) << "payload " << to_utf8(payload) << " not found";
    return fnv1a_text(bytes);
}

// A run folder for one test, with the folder the cached launchers use.
struct cache_folder_run : run_folder {
    cache_folder_run() : run_folder(make_temp_folder(L"ombrix_cache")) {}
    std::wstring base() const { return full_path(temp) + L"\\ombrix_cache\\cache_app"; }
    process_result start(const wchar_t* launcher, std::map<std::wstring, std::wstring> variables = {}) const {
        process_options o = options(beside_tests(launcher));
        for (const auto& v : variables) o.environment[v.first] = v.second;
        return run_process(o);
    }
};

std::set<std::wstring> names_in(const std::wstring& folder) {
    std::vector<std::wstring> names = list_folder(folder);
    return std::set<std::wstring>(names.begin(), names.end());
}

// The files the application listed in its folder: relative path -> size.
std::map<std::wstring, unsigned long long> files_of(const std::string& report) {
    std::map<std::wstring, unsigned long long> files;
    for (size_t at = report.find("file="); at != std::string::npos; at = report.find("\nfile=", at + 1)) {
        size_t start = report[at] == '\n' ? at + 6 : at + 5;
        size_t blank = report.find(' ', start);
        std::string hex = report.substr(start, blank - start);
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        files[from_utf8(bytes)] = std::stoull(report.substr(blank + 1));
    }
    return files;
}

// What the application sees in cache_app's folder: the packed files and the mark.
const std::map<std::wstring, unsigned long long> cache_app_files = {
    {L"testapp.dll", 0},  // its size is checked against the built DLL
    {L"readme.txt", 33},
    {L"empty.dat", 0},
    {L"piece.bin", 32769},
    {L"data\\sub\\deep\\file.txt", 19},
    {L"Donn\x00e9" L"es\\\x00e9t\x00e9.txt", 15},
    {L"ombrix-onefile.mark", sizeof mark_text - 1},
};

void expect_cache_app_files(const std::string& report, const char* what) {
    std::map<std::wstring, unsigned long long> expected = cache_app_files;
    expected[L"testapp.dll"] = read_file(test_program_directory() + L"\\testapp.dll").size();
    EXPECT_TRUE(files_of(report) == expected) << what << ": the application saw another folder:\n" << report;
}

// Every file below folder, by relative path.
void list_files(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>* files) {
    for (const std::wstring& name : list_folder(relative.empty() ? folder : folder + L"\\" + relative)) {
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        DWORD attributes = GetFileAttributesW((folder + L"\\" + path).c_str());
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) list_files(folder, path, files);
        else files->push_back(path);
    }
}

bool set_write_time(const std::wstring& path, const FILETIME& time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return ok;
}

unsigned long long write_time(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Makes a kept folder look last used days ago, through the launcher's own
// mark of its use.
bool age_folder(const std::wstring& path, int days) {
    return set_kept_folder_use(path.c_str(), file_time_now() - days * file_time_per_day, nullptr);
}

// The file system's number for a folder: a rebuilt folder gets a new one.
unsigned long long folder_index(const std::wstring& path) {
    HANDLE folder = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    if (folder != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(folder, &info);
        CloseHandle(folder);
    }
    return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

bool make_marked_folder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) && write_file(path + L"\\ombrix-onefile.mark", mark_text) &&
           write_file(path + L"\\left.txt", "left behind");
}

// A start of launcher whose process id goes to *started.
process_result start_noting_id(const run_folder& folder, const wchar_t* launcher, std::atomic<DWORD>* started) {
    process_options o = folder.options(beside_tests(launcher));
    o.started_id = started;
    return run_process(o);
}

}  // namespace

TEST(extract_to, default_mode_unpacks_where_the_template_says_and_removes_the_folder) {
    run_folder folder(make_temp_folder(L"ombrix_extract_to"));
    std::atomic<DWORD> started{0};
    process_result r = start_noting_id(folder, L"extract_to_app", &started);
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    std::string report = read_file(folder.report_path);
    std::wstring unpacked = parent_folder(report_value(report, "module"));
    std::wstring place = full_path(folder.temp) + L"\\custom place\\extract_to_app";
    EXPECT_EQ(place, parent_folder(unpacked));
    EXPECT_EQ(L"run_" + report_value(report, "OMBRIX_ONEFILE_PARENT") + L"_" +
                  report_value(report, "OMBRIX_ONEFILE_RANDOM"),
              leaf(unpacked));
    EXPECT_NE(std::to_wstring(started.load()), report_value(report, "pid")) << "the application runs in the child";
    EXPECT_EQ(6u, files_of(report).size()) << "the default mode's folder holds the packed files only\n" << report;
    EXPECT_TRUE(list_folder(place).empty()) << "the folder outlived the run";
}

// A killed run of an --extract-to launcher leaves its folder and mark in the
// template's folder; a later start finds them there by the template's last
// name, as it finds the default folders in %TEMP%.
TEST(extract_to, a_later_start_removes_an_abandoned_run_of_the_same_template_only) {
    run_folder folder(make_temp_folder(L"ombrix_extract_to"));
    std::wstring place = full_path(folder.temp) + L"\\custom place\\extract_to_app";
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, place.c_str(), nullptr), ERROR_SUCCESS);
    // The mark of a parent long gone, held by nobody.
    const std::string mark = "ombrix-onefile run\r\nparent=4242 created=1\r\n";
    const std::wstring abandoned = place + L"\\run_4242_IQHFT9HQGrI";
    const std::wstring foreign = place + L"\\other_4242_IQHFT9HQGrI";
    for (const std::wstring& run : {abandoned, foreign}) {
        ASSERT_TRUE(CreateDirectoryW(run.c_str(), nullptr));
        ASSERT_TRUE(write_file(run + L"\\left.txt", "left behind"));
        ASSERT_TRUE(write_file(run + L".mark", mark));
    }
    process_options o = folder.options(beside_tests(L"extract_to_app"));
    // The application lasts long enough for the sweep to get round, and
    // until the abandoned run is gone.
    o.environment[L"TESTAPP_SLEEP_MS"] = L"1500";
    process_result r = run_until_gone(o, {abandoned, abandoned + L".mark"});
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    EXPECT_EQ((std::set<std::wstring>{L"other_4242_IQHFT9HQGrI", L"other_4242_IQHFT9HQGrI.mark"}), names_in(place))
        << "the abandoned run goes, a name the template can't give stays";
}

// A run whose mark can't be made is found out before anything is written:
// the report names the mark, and nothing is left. The launcher used to
// write the whole module first and leave a folder without a mark, which
// no later start removes.
TEST(extract_to, a_run_whose_mark_cannot_be_made_writes_nothing) {
    run_folder folder(make_temp_folder(L"ombrix_extract_to"));
    process_result r = run_process(folder.options(beside_tests(L"mark_too_long")));
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    std::string pattern = "Error, failed to open '.*\\\\r{236}_[A-Za-z0-9_-]{11}_[1-9][0-9]+\\.mark' for writing\\.\r\n";
    EXPECT_TRUE(std::regex_match(r.err, std::regex(pattern))) << describe(r);
    EXPECT_TRUE(list_folder(folder.temp).empty()) << "left: " << to_utf8(list_folder(folder.temp)[0]);
}

TEST(cache, first_start_unpacks_into_the_payloads_folder_and_runs_in_its_own_process) {
    cache_folder_run run;
    std::atomic<DWORD> started{0};
    process_result r = start_noting_id(run, L"cache_app", &started);
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    std::string report = read_file(run.report_path);
    std::wstring identity = identity_of(L"cache_app");
    EXPECT_EQ(run.base() + L"\\" + identity + L"\\testapp.dll", report_value(report, "module"));
    EXPECT_EQ(std::to_wstring(started.load()), report_value(report, "pid")) << "no second process";
    expect_cache_app_files(report, "first start");
    EXPECT_EQ(std::set<std::wstring>{identity}, names_in(run.base())) << "one folder, kept after the run";
}

TEST(cache, default_folder_is_below_the_users_cache_folder) {
    wchar_t local[MAX_PATH];
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local));
    std::wstring product = std::wstring(local) + L"\\Ombrix Test\\cache_default_folder";
    remove_tree(product);
    cache_folder_run run;
    process_result r = run.start(L"cache_default_folder");
    std::string report = read_file(run.report_path);
    remove_tree(product);
    RemoveDirectoryW(parent_folder(product).c_str());  // the company's folder, when nothing else is in it
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    EXPECT_EQ(product + L"\\1.0.0.0\\" + identity_of(L"cache_app") + L"\\testapp.dll", report_value(report, "module"));
}

TEST(cache, warm_start_writes_nothing_and_runs_from_the_same_folder) {
    cache_folder_run run;
    ASSERT_EQ(0u, run.start(L"cache_app").exit_code);
    std::wstring folder = run.base() + L"\\" + identity_of(L"cache_app");
    std::vector<std::wstring> files;
    list_files(folder, L"", &files);
    ASSERT_EQ(cache_app_files.size(), files.size());
    // A time no unpacking writes: any file written again shows a new one.
    const FILETIME long_ago = {0x0e3a8000, 0x01c0a2b9};
    for (const std::wstring& file : files) ASSERT_TRUE(set_write_time(folder + L"\\" + file, long_ago)) << to_utf8(file);
    unsigned long long index = folder_index(folder);
    // The same payload in another executable (another version text) shares it.
    for (const wchar_t* launcher : {L"cache_app", L"cache_app_again", L"cache_app"}) {
        DeleteFileW(run.report_path.c_str());
        process_result r = run.start(launcher);
        ASSERT_EQ(0u, r.exit_code) << to_utf8(launcher) << "\n" << describe(r);
        std::string report = read_file(run.report_path);
        EXPECT_EQ(folder + L"\\testapp.dll", report_value(report, "module")) << to_utf8(launcher);
        expect_cache_app_files(report, "warm start");
    }
    for (const std::wstring& file : files) {
        EXPECT_EQ((static_cast<unsigned long long>(long_ago.dwHighDateTime) << 32) | long_ago.dwLowDateTime,
                  write_time(folder + L"\\" + file))
            << to_utf8(file) << " was written again";
    }
    EXPECT_EQ(index, folder_index(folder)) << "the folder was made again";
    EXPECT_EQ(std::set<std::wstring>{leaf(folder)}, names_in(run.base()));
}

TEST(cache, removed_cut_short_or_added_file_makes_the_next_start_rebuild_the_folder) {
    struct row {
        const char* what;
        const wchar_t* file;  // relative to the folder
        int change;           // 0: remove, 1: cut to 100 bytes, 2: write it anew
    } const rows[] = {
        {"a file removed", L"readme.txt", 0},
        {"a file three folders down removed", L"data\\sub\\deep\\file.txt", 0},
        {"the module removed", L"testapp.dll", 0},
        {"the mark removed", L"ombrix-onefile.mark", 0},
        {"a file cut short", L"piece.bin", 1},
        {"a file added", L"data\\added.txt", 2},
    };
    for (const row& c : rows) {
        cache_folder_run run;
        ASSERT_EQ(0u, run.start(L"cache_app").exit_code) << c.what;
        std::wstring folder = run.base() + L"\\" + identity_of(L"cache_app");
        std::wstring path = folder + L"\\" + c.file;
        if (c.change == 0) {
            ASSERT_TRUE(DeleteFileW(path.c_str())) << c.what;
        } else if (c.change == 1) {
            ASSERT_TRUE(write_file(path, std::string(100, 'x'))) << c.what;
        } else {
            ASSERT_TRUE(write_file(path, "not packed")) << c.what;
        }
        DeleteFileW(run.report_path.c_str());
        process_result r = run.start(L"cache_app");
        ASSERT_EQ(0u, r.exit_code) << c.what << "\n" << describe(r);
        std::string report = read_file(run.report_path);
        EXPECT_EQ(folder + L"\\testapp.dll", report_value(report, "module")) << c.what;
        expect_cache_app_files(report, c.what);
        EXPECT_EQ(std::set<std::wstring>{leaf(folder)}, names_in(run.base())) << c.what;
    }
}

TEST(cache, a_broken_folder_in_use_is_left_alone_and_replaced_once_free) {
    cache_folder_run run;
    std::wstring folder = run.base() + L"\\" + identity_of(L"cache_app");
    // Put in place first, so that the copy that runs holds it from a warm
    // start, and removes nothing beside it.
    ASSERT_EQ(0u, run.start(L"cache_app").exit_code);
    DeleteFileW(run.report_path.c_str());
    // The copy that runs lasts until the starts below are done.
    const std::wstring done = run.report_path + L".done";
    process_result busy;
    std::thread running([&] { busy = run.start(L"cache_app", {{L"TESTAPP_WAIT_FILE", done}}); });
    ASSERT_FALSE(wait_for_report(run.report_path, report_wait_ms).empty());
    ASSERT_TRUE(DeleteFileW((folder + L"\\readme.txt").c_str()));
    // The copy that runs holds the broken folder: each start meanwhile
    // unpacks a folder of its own beside it and runs from there, removing
    // those of the starts before it that have ended (they used to pile
    // up, one per start, for as long as the copy ran).
    std::set<std::wstring> own_folders;
    for (int start = 0; start < 2; ++start) {
        DeleteFileW(run.report_path.c_str());
        process_result r = run.start(L"cache_app");
        EXPECT_EQ(0u, r.exit_code) << describe(r);
        std::string report = read_file(run.report_path);
        std::wstring own = parent_folder(report_value(report, "module"));
        EXPECT_TRUE(std::regex_match(to_utf8(leaf(own)), std::regex(to_utf8(leaf(folder)) + "\\.new-.+")))
            << to_utf8(own);
        expect_cache_app_files(report, "a folder of its own");
        own_folders.insert(leaf(own));
        EXPECT_EQ((std::set<std::wstring>{leaf(folder), leaf(own)}), names_in(run.base())) << "start " << start;
    }
    EXPECT_EQ(2u, own_folders.size());
    ASSERT_TRUE(write_file(done, "done"));
    running.join();
    DeleteFileW(done.c_str());
    ASSERT_EQ(0u, busy.exit_code) << describe(busy);
    // Once nobody holds it, the next start replaces it and removes the rest.
    DeleteFileW(run.report_path.c_str());
    ASSERT_EQ(0u, run.start(L"cache_app").exit_code);
    std::string report = read_file(run.report_path);
    EXPECT_EQ(folder + L"\\testapp.dll", report_value(report, "module"));
    expect_cache_app_files(report, "rebuilt");
    EXPECT_EQ(std::set<std::wstring>{leaf(folder)}, names_in(run.base()));
}

TEST(cache, ten_first_starts_at_once_all_run_and_one_folder_remains) {
    const int starts = 10;
    cache_folder_run run;
    std::vector<process_options> runs(starts, run.options(beside_tests(L"cache_big")));
    for (int i = 0; i < starts; ++i) runs[i].environment[L"TESTAPP_REPORT"] = run.report_path + std::to_wstring(i);
    std::vector<process_result> results = run_processes_at_once(runs);
    std::wstring folder = run.base() + L"\\" + identity_of(L"cache_big");
    for (int i = 0; i < starts; ++i) {
        std::wstring report_path = run.report_path + std::to_wstring(i);
        std::string report = read_file(report_path);
        DeleteFileW(report_path.c_str());
        EXPECT_EQ(0u, results[i].exit_code) << "start " << i << "\n" << describe(results[i]);
        EXPECT_EQ(folder + L"\\testapp.dll", report_value(report, "module")) << "start " << i;
        EXPECT_EQ(24000000u, files_of(report)[L"big.bin"]) << "start " << i;
    }
    EXPECT_EQ(std::set<std::wstring>{leaf(folder)}, names_in(run.base()));
}

TEST(cache, other_payloads_folders_are_removed_unless_in_use_and_foreign_folders_are_kept) {
    cache_folder_run run;
    std::wstring ours = identity_of(L"cache_app"), other = identity_of(L"cache_other");
    ASSERT_EQ(0u, run.start(L"cache_other").exit_code);
    ASSERT_EQ(std::set<std::wstring>{other}, names_in(run.base()));
    // An earlier build, not started for more than a week.
    ASSERT_TRUE(age_folder(run.base() + L"\\" + other, 8));
    // Shapes the launcher uses, without its mark, and other names: never
    // touched. A marked leftover of a start cut short: removed.
    const std::wstring foreign[] = {L"0123456789abcdef", L"0123456789abcdef.new-foreign", L"notes"};
    for (const std::wstring& name : foreign) {
        ASSERT_TRUE(CreateDirectoryW((run.base() + L"\\" + name).c_str(), nullptr));
        ASSERT_TRUE(write_file(run.base() + L"\\" + name + L"\\keep.txt", "mine"));
    }
    ASSERT_TRUE(write_file(run.base() + L"\\fedcba9876543210", "a file of an identity's name"));
    ASSERT_TRUE(make_marked_folder(run.base() + L"\\" + ours + L".new-leftover"));

    // The other payload's folder goes beside the running application, once
    // it has had its start: it lasts long enough here.
    ASSERT_EQ(0u, run.start(L"cache_app", {{L"TESTAPP_SLEEP_MS", L"2000"}}).exit_code);
    std::set<std::wstring> kept = {ours, foreign[0], foreign[1], foreign[2], L"fedcba9876543210"};
    EXPECT_EQ(kept, names_in(run.base())) << "the other payload's folder and the leftover go, the rest stays";

    // While a copy of the other build runs from its folder, a new folder of
    // ours removes nothing of it.
    process_result busy;
    DeleteFileW(run.report_path.c_str());
    std::thread running([&] { busy = run.start(L"cache_other", {{L"TESTAPP_SLEEP_MS", L"4000"}}); });
    std::string report = wait_for_report(run.report_path, report_wait_ms);
    EXPECT_EQ(run.base() + L"\\" + other + L"\\testapp.dll", report_value(report, "module"));
    remove_tree(run.base() + L"\\" + ours);
    // Ours outlasts the other copy, which removes unused folders of other
    // payloads too once it has had its start.
    process_result r = run.start(L"cache_app", {{L"TESTAPP_SLEEP_MS", L"5000"}});
    running.join();
    EXPECT_EQ(0u, r.exit_code) << describe(r);
    EXPECT_EQ(0u, busy.exit_code) << describe(busy);
    kept.insert(other);
    EXPECT_EQ(kept, names_in(run.base())) << "the folder in use was kept";
    for (const std::wstring& name : foreign) {
        EXPECT_EQ("mine", read_file(run.base() + L"\\" + name + L"\\keep.txt")) << to_utf8(name);
    }
}

// Two executables of one product and version with different payloads (a
// nightly and a release build), used in turn, each with its application
// running long enough for the removal beside it: both folders stay, and
// every start after the first two is warm. They used to remove each
// other's folder, and every start rebuilt its own. A folder no start has
// used for a week goes, at the first start of a day of the other.
TEST(cache, payloads_used_in_turn_keep_their_folders_and_one_unused_for_a_week_goes) {
    cache_folder_run run;
    const std::wstring a = identity_of(L"cache_app"), b = identity_of(L"cache_other");
    const wchar_t* const starts[] = {L"cache_app", L"cache_other", L"cache_app", L"cache_other", L"cache_app"};
    std::map<std::wstring, unsigned long long> first_index;
    for (int i = 0; i < 5; ++i) {
        process_result r = run.start(starts[i], {{L"TESTAPP_SLEEP_MS", L"1500"}});
        ASSERT_EQ(0u, r.exit_code) << "start " << i << "\n" << describe(r);
        const std::wstring identity = i % 2 == 0 ? a : b;
        const unsigned long long index = folder_index(run.base() + L"\\" + identity);
        if (i < 2) first_index[identity] = index;
        else EXPECT_EQ(first_index[identity], index) << "start " << i << " (" << to_utf8(starts[i]) << ") rebuilt its folder";
        const std::set<std::wstring> expected = i == 0 ? std::set<std::wstring>{a} : std::set<std::wstring>{a, b};
        EXPECT_EQ(expected, names_in(run.base()))
            << "after start " << i;
    }
    // b unused for eight days, a for two: a's next start, warm, is its
    // first of the day and removes b's folder beside the application, which
    // runs until the test has seen it go (or given up waiting).
    ASSERT_TRUE(age_folder(run.base() + L"\\" + b, 8));
    ASSERT_TRUE(age_folder(run.base() + L"\\" + a, 2));
    const std::wstring release = run.temp + L".release";
    process_result r;
    std::thread running([&] { r = run.start(L"cache_app", {{L"TESTAPP_WAIT_FILE", release}}); });
    const std::set<std::wstring> only_a = {a};
    for (ULONGLONG start = GetTickCount64(); names_in(run.base()) != only_a && GetTickCount64() - start < report_wait_ms;)
        Sleep(50);
    write_file(release, "");
    running.join();
    DeleteFileW(release.c_str());
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    EXPECT_EQ(first_index[a], folder_index(run.base() + L"\\" + a)) << "the warm start rebuilt its folder";
    EXPECT_EQ(only_a, names_in(run.base())) << "the folder unused for a week stayed";
}

TEST(cache, full_disk_while_unpacking_leaves_nothing_at_the_final_path) {
    std::string why;
    std::wstring temp = make_small_disk_run_folder(&why);
    ASSERT_FALSE(temp.empty()) << why;
    run_folder run(temp);
    std::wstring base = temp + L"\\ombrix_cache\\cache_app";
    for (int start = 0; start < 2; ++start) {
        process_result r = run_process(run.options(beside_tests(L"cache_disk_filler")));
        EXPECT_EQ(2u, r.exit_code) << describe(r);
        EXPECT_TRUE(is_write_failure_report(r.err, "112")) << describe(r);
        std::vector<std::wstring> left = list_folder(base);
        EXPECT_EQ(1u, left.size()) << "start " << start << ": one filled folder, not at the final path";
        for (const std::wstring& name : left)
            EXPECT_TRUE(std::regex_match(to_utf8(name), std::regex("[0-9a-f]{16}\\.new-.+"))) << to_utf8(name);
    }
}
