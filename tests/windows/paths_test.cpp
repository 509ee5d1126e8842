// Path services and the role test on the platform itself: template
// expansion with the real temporary folder, shell folders and argument
// vector; final and short paths; the own-path cache; detect_role against
// real processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "base/handoff_env.h"
#include "launcher/role.h"
#include "paths/exe_path.h"
#include "paths/template_expand.h"
#include "paths/time_us_text.h"
#include "run_process.h"

namespace {

// Runs expand_path_template into a zero-filled buffer of capacity units, reports its result
// through ok when asked, and returns the text up to the first zero. A failed expansion therefore
// returns whatever was written before it stopped, which the failure rows compare against.
std::wstring expand(const std::wstring& text, size_t capacity = 4096, bool* ok = nullptr) {
    std::wstring out(capacity, L'\0');
    bool result = expand_path_template(&out[0], text.c_str(), capacity);
    if (ok != nullptr) *ok = result;
    return std::wstring(out.c_str());
}

// GetTempPathW ends in a backslash and the expansions are expected without one, so every trailing
// backslash is dropped before comparing.
std::wstring without_trailing_backslashes(std::wstring text) {
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

// The shell folder as it is now (SHGFP_TYPE_CURRENT), trimmed the same way, to match what {HOME}
// and {cache_dir} expand to.
std::wstring shell_folder(int csidl) {
    wchar_t path[MAX_PATH];
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return without_trailing_backslashes(path);
}

// Clears the four handoff variables both when made and when destroyed. Expansion stores its stable
// values there, so this keeps one test's values from reaching the next.
struct clean_handoff {
    clean_handoff() { reset(); }
    ~clean_handoff() { reset(); }
    static void reset() {
        for (const char* name : {OMBRIX_ONEFILE_PARENT, OMBRIX_ONEFILE_TIME_US, OMBRIX_ONEFILE_RANDOM,
                                 OMBRIX_ONEFILE_START})
            unset_environment_value(name);
    }
};

// Returns empty when the variable is unset (n is 0) or too long for the buffer (n is then the size
// needed, 32768 or more).
std::wstring variable(const wchar_t* name) {
    wchar_t value[32768];
    DWORD n = GetEnvironmentVariableW(name, value, 32768);
    return n > 0 && n < 32768 ? std::wstring(value) : std::wstring();
}

}  // namespace

TEST(template_expansion, placeholders_take_platform_values_in_any_case) {
    clean_handoff clean;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // {PROGRAM} is expected to be the path this test was started with, and {PROGRAM_DIR} that path
    // up to its last backslash.
    std::wstring program = __wargv[0];
    struct row {
        std::wstring text;
        std::wstring expected;
    } rows[] = {
        {L"{TEMP}", without_trailing_backslashes(temp)},
        {L"{temp}\\x", without_trailing_backslashes(temp) + L"\\x"},
        {L"{Temp}\\\\x", without_trailing_backslashes(temp) + L"\\\\x"},
        {L"{HOME}", shell_folder(CSIDL_PROFILE)},
        {L"{cache_dir}", shell_folder(CSIDL_LOCAL_APPDATA)},
        {L"{PROGRAM}", program},
        {L"{PROGRAM_DIR}", program.substr(0, program.find_last_of(L'\\'))},
        {L"{COMPANY}|{PRODUCT}|{VERSION}|{FILE_VERSION}|{PRODUCT_VERSION}",
         L"Ombrix Test Company|Ombrix Test Product|1.2.3.4|1.2.3.4|1.2.3.4"},
        {L"{PID}", std::to_wstring(GetCurrentProcessId())},
        {L"{AB{PID}", std::to_wstring(GetCurrentProcessId())},
        {L"a}b", L"a}b"},
        {L"x{TEMP", L"x"},
    };
    // Every row must expand completely and report success. The last rows pin the brace rules:
    // "{AB{PID}" yields only the id, a lone } is kept, and an unclosed "{TEMP" drops the tail
    // after x.
    for (const row& r : rows) {
        bool ok = false;
        EXPECT_EQ(r.expected, expand(r.text, 4096, &ok)) << to_utf8(r.text);
        EXPECT_TRUE(ok) << to_utf8(r.text);
    }
}

// Each row fails but keeps its prefix. An empty or unknown name fails; "abc" in 3 units keeps "ab"
// because one unit is kept for the terminator; the temporary path does not fit in the 4 units left
// after "ab".
TEST(template_expansion, failures_keep_what_came_before) {
    struct row {
        std::wstring text;
        size_t capacity;
        std::wstring kept;
    } rows[] = {
        {L"{}", 4096, L""},
        {L"x{NOPE}y", 4096, L"x"},
        {L"abc", 3, L"ab"},
        {L"ab{TEMP}", 6, L"ab"},
    };
    for (const row& r : rows) {
        bool ok = true;
        EXPECT_EQ(r.kept, expand(r.text, r.capacity, &ok)) << to_utf8(r.text);
        EXPECT_FALSE(ok) << to_utf8(r.text);
    }
    // Boundary: 4 units hold exactly "abc" plus its terminator, so this succeeds.
    bool ok = false;
    EXPECT_EQ(L"abc", expand(L"abc", 4, &ok));
    EXPECT_TRUE(ok);
}

// The first expansion of {TIME_US} and {RANDOM} stores them in the handoff variables, and the
// second reuses them, so the two results match. The tail is 6 digits, 11 random characters and two
// underscores: 19 units.
TEST(template_expansion, extraction_template_is_stable_and_handed_off) {
    clean_handoff clean;
    std::wstring first = expand(L"{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");
    std::wstring second = expand(L"{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");
    EXPECT_EQ(first, second);
    std::wstring tail = L"_" + variable(L"OMBRIX_ONEFILE_TIME_US") + L"_" + variable(L"OMBRIX_ONEFILE_RANDOM");
    EXPECT_EQ(6u + 1 + 11 + 1, tail.size());
    EXPECT_EQ(tail, first.substr(first.size() - tail.size()));
    std::wstring time = expand(L"{TIME}");
    EXPECT_EQ(variable(L"OMBRIX_ONEFILE_START"), time);
    EXPECT_EQ(time, expand(L"{TIME}"));
    // A parent id from the environment is used as written, leading zeros included, in place of
    // this process's id.
    SetEnvironmentVariableW(L"OMBRIX_ONEFILE_PARENT", L"0042");
    EXPECT_EQ(L"0042", expand(L"{PID}"));
}

// A parent id holding anything but digits ends the process rather than returning false.
TEST(template_expansion_death, non_digit_parent_id_aborts) {
    clean_handoff clean;
    SetEnvironmentVariableW(L"OMBRIX_ONEFILE_PARENT", L"12a4");
    EXPECT_DEATH(expand(L"{PID}"), "");
    SetEnvironmentVariableW(L"OMBRIX_ONEFILE_PARENT", nullptr);
    // With the parent unset, this short buffer is also expected to end the process, unlike the
    // capacity failures that merely return false.
    EXPECT_DEATH(expand(L"abc{COMPANY}", 8), "");
}

// FILETIME counts 100 ns units. 133000000001234567 mod 10^7 is 1234567, divided by 10 gives
// 123456; a remainder of 10 gives 1, padded to "000001".
TEST(template_expansion, time_us_is_the_microsecond_within_the_second) {
    struct row {
        int64_t filetime;
        const wchar_t* text;
    } rows[] = {{133000000001234567ll, L"123456"}, {133000000000000010ll, L"000001"}, {0, L"000000"}};
    for (const row& r : rows) {
        unit16 out[24];
        format_time_us(r.filetime, out);
        EXPECT_EQ(std::wstring(r.text), std::wstring(out)) << r.filetime;
    }
}

// With resolution on, an existing file named in lower case comes back in its stored spelling,
// while a folder and a missing file come back as given; with resolution off, every source is
// returned unchanged.
TEST(final_path, files_resolve_to_their_stored_spelling_others_stay) {
    std::wstring folder = make_temp_folder(L"ombrix_paths");
    std::wstring file = folder + L"\\Stored Case.txt";
    ASSERT_TRUE(write_file(file, "x"));
    wchar_t full[4096];
    GetFullPathNameW(file.c_str(), 4096, full, nullptr);
    std::wstring lower = full;
    for (wchar_t& c : lower) c = towlower(c);
    struct row {
        std::wstring source;
        std::wstring expected;
    } rows[] = {
        {lower, full},
        {folder, folder},
        {folder + L"\\missing.txt", folder + L"\\missing.txt"},
    };
    for (const row& r : rows) {
        unit16 buffer[4096];
        normalize_final_path(buffer, r.source.c_str(), 4096, true);
        EXPECT_EQ(r.expected, std::wstring(buffer)) << to_utf8(r.source);
        normalize_final_path(buffer, r.source.c_str(), 4096, false);
        EXPECT_EQ(r.source, std::wstring(buffer));
    }
    remove_tree(folder);
}

// The folders become their short names and the file name stays long; a path with no backslash is
// left as it is.
TEST(final_path, short_form_keeps_the_last_component_long) {
    std::wstring folder = make_temp_folder(L"ombrix_paths") + L"\\A Rather Long Directory Name";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring file = folder + L"\\Application Launcher.exe";
    ASSERT_TRUE(write_file(file, "x"));
    wchar_t short_folder[4096];
    ASSERT_NE(0u, GetShortPathNameW(folder.c_str(), short_folder, 4096));
    unit16 buffer[4096];
    wcscpy(buffer, file.c_str());
    shorten_path(buffer, 4096);
    EXPECT_EQ(std::wstring(short_folder) + L"\\Application Launcher.exe", std::wstring(buffer));
    // Guards against a volume without short names, where the comparison above would prove nothing.
    EXPECT_NE(folder, std::wstring(short_folder)) << "the volume keeps no short names";
    wcscpy(buffer, L"no-backslash-here");
    shorten_path(buffer, 4096);
    EXPECT_EQ(L"no-backslash-here", std::wstring(buffer));
    remove_tree(folder.substr(0, folder.find_last_of(L'\\')));
}

// Repeated calls return the same pointers. The plain form is the module path; the resolved form is
// that path made final, then shortened.
TEST(own_path, cached_forms_are_computed_once) {
    const unit16* plain = resolve_executable_path(false);
    const unit16* resolved = resolve_executable_path(true);
    EXPECT_EQ(plain, resolve_executable_path(false));
    EXPECT_EQ(resolved, resolve_executable_path(true));
    wchar_t module[4096];
    GetModuleFileNameW(nullptr, module, 4096);
    EXPECT_EQ(std::wstring(module), std::wstring(plain));
    unit16 expected[4097];
    normalize_final_path(expected, module, 4097, true);
    shorten_path(expected, 4097);
    EXPECT_EQ(std::wstring(expected), std::wstring(resolved));
}

// A relative path is joined to the current folder and "b\.." collapses: "a\b\..\c" becomes
// current\a\c.
TEST(extraction_directory, made_absolute_with_dot_dot_resolved) {
    wchar_t current[4096];
    GetCurrentDirectoryW(4096, current);
    unit16 directory[path_capacity];
    wcscpy(directory, L"a\\b\\..\\c");
    make_path_absolute(directory);
    EXPECT_EQ(without_trailing_backslashes(current) + L"\\a\\c", std::wstring(directory));
}

TEST(extraction_directory_death, empty_text_aborts) {
    unit16 directory[path_capacity] = {};
    EXPECT_DEATH(make_path_absolute(directory), "");
}

namespace {

// Starts program with first and "20000". For this executable, main then sleeps 20 s; file_holder
// is given a path there instead. The caller owns the handles and must pass them to stop.
PROCESS_INFORMATION start_sleeper(const std::wstring& program, const std::wstring& first = L"--sleep-ms") {
    std::wstring line = quote_command_line({program, first, L"20000"});
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    EXPECT_TRUE(CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << to_utf8(program);
    return process;
}

// Waits after terminating, so the process has ended before its id is used as a dead parent.
void stop(PROCESS_INFORMATION* process) {
    TerminateProcess(process->hProcess, 0);
    WaitForSingleObject(process->hProcess, INFINITE);
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
}

// A process that has just been created may not list its modules yet; the
// role test is asked again until the process is fully up.
launcher_role settled_role_for(const std::wstring& value, launcher_role expected);

// An empty value leaves the variable unset, testing the absent case. The handoff variables are
// cleared before and after detect_role.
launcher_role role_for(const std::wstring& value) {
    clean_handoff::reset();
    if (!value.empty()) SetEnvironmentVariableW(L"OMBRIX_ONEFILE_PARENT", value.c_str());
    launcher_role role = detect_role();
    clean_handoff::reset();
    return role;
}

// Tries up to 51 times, 100 ms apart (about 5 s), returning as soon as the expected role appears.
launcher_role settled_role_for(const std::wstring& value, launcher_role expected) {
    launcher_role role = role_for(value);
    for (int attempt = 0; attempt < 50 && role != expected; ++attempt) {
        Sleep(100);
        role = role_for(value);
    }
    return role;
}

}  // namespace

// Only a live process running this same file yields role_child. Letters, overflowing digits, an
// ended id and a different running program all give role_parent.
TEST(detect_role, only_a_live_process_of_this_executable_makes_a_child) {
    wchar_t self[4096];
    GetModuleFileNameW(nullptr, self, 4096);
    PROCESS_INFORMATION ended = start_sleeper(self);
    DWORD ended_id = ended.dwProcessId;
    stop(&ended);
    std::wstring folder = make_temp_folder(L"ombrix_role");
    ASSERT_TRUE(write_file(folder + L"\\held", "x"));
    // file_holder is passed the held file as its first argument, so a second executable is up and
    // listing modules when asked.
    PROCESS_INFORMATION other = start_sleeper(test_program_directory() + L"\\file_holder.exe", folder + L"\\held");
    // Another executable that is up and running: its modules are listed.
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(other.hProcess, 500));
    struct row {
        std::wstring value;
        launcher_role role;
    } rows[] = {
        {L"", role_parent},
        {L"abc", role_parent},
        {L"12a", role_parent},
        {L"99999999999999", role_parent},
        {std::to_wstring(ended_id), role_parent},
        {std::to_wstring(other.dwProcessId), role_parent},
    };
    for (const row& r : rows) EXPECT_EQ(r.role, role_for(r.value)) << to_utf8(r.value);
    stop(&other);
    remove_tree(folder);

    // Reached through the short form of its path, the same file is still
    // this executable.
    wchar_t short_self[4096];
    ASSERT_NE(0u, GetShortPathNameW(self, short_self, 4096));
    // The twin is this file reached through its short path, and it must still count as this
    // executable.
    PROCESS_INFORMATION twin = start_sleeper(short_self);
    EXPECT_EQ(role_child, settled_role_for(std::to_wstring(twin.dwProcessId), role_child)) << to_utf8(short_self);
    stop(&twin);

    // Reached through a symbolic link, too: both paths are resolved first.
    // The build makes the link in the file system: links that Wine's own
    // CreateSymbolicLinkW makes can't be started as programs.
    std::wstring link = test_program_directory() + L"\\linked\\linked paths tests.exe";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(link.c_str())) << to_utf8(link);
    PROCESS_INFORMATION linked = start_sleeper(link);
    EXPECT_EQ(role_child, settled_role_for(std::to_wstring(linked.dwProcessId), role_child)) << to_utf8(link);
    stop(&linked);
}

// "--sleep-ms N" turns the test binary into the sleeper that start_sleeper launches; any other
// command line runs the tests.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--sleep-ms") {
        Sleep(atoi(argv[2]));
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
