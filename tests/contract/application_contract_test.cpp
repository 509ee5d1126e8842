// The application contract (docs/application.md), tested once for both
// launch modes and both launcher kinds: the default mode (e2e_app.exe: a
// parent unpacks, the child runs the application), the cached mode
// (cache_app.exe, packed with --cache: one process runs it from the kept
// folder), and the same two packed with --console (console_app.exe,
// console_cache_app.exe), which must keep the contract as it is, and the
// test application as an ordinary program packed as it is, a windowed and
// a console one in both modes (program_app.exe, program_cache_app.exe,
// program_console_app.exe, program_console_cache_app.exe), which the kit's
// runner starts from the folder and must meet it too. Each table
// has a mode column where the modes differ, and a Wine column where Wine
// differs from Windows; the Windows expectation is the one the row states.
// Everything particular to one mode's folders stays in e2e_test.cpp and
// cache_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "launch_support.h"
#include "report_lines.h"

namespace {

enum launch_mode {
    default_mode,
    cached_mode,
    console_mode,
    console_cached_mode,
    program_mode,
    program_cached_mode,
    program_console_mode,
    program_console_cached_mode,
};
const launch_mode every_mode[] = {default_mode,        cached_mode,         console_mode,
                                  console_cached_mode, program_mode,        program_cached_mode,
                                  program_console_mode, program_console_cached_mode};
// The GUI launcher's two modes, for the rows about unpacking alone, which
// is the same for both kinds.
const launch_mode gui_modes[] = {default_mode, cached_mode};

// Packed with --cache: one process, a kept folder.
bool is_cached(launch_mode mode) {
    return mode == cached_mode || mode == console_cached_mode || mode == program_cached_mode ||
           mode == program_console_cached_mode;
}

// The test application as a program, packed as it is: the runner starts it,
// and its own path, inside the folder, stands for the module's.
bool is_program(launch_mode mode) { return mode >= program_mode; }

// The files a start unpacks: the test application and the five of e2e_data;
// a program's payload holds the runner besides, and the kept folder the
// stamp.
size_t unpacked_file_count(launch_mode mode) { return 6 + (is_program(mode) ? 1 : 0) + (is_cached(mode) ? 1 : 0); }

const char* mode_name(launch_mode mode) {
    switch (mode) {
        case default_mode: return "default mode";
        case cached_mode: return "cached mode";
        case console_mode: return "console launcher, default mode";
        case console_cached_mode: return "console launcher, cached mode";
        case program_mode: return "program, default mode";
        case program_cached_mode: return "program, cached mode";
        case program_console_mode: return "console program, default mode";
        case program_console_cached_mode: return "console program, cached mode";
    }
    return "?";
}

// The launcher of the test application packed in each mode.
const wchar_t* app_launcher(launch_mode mode) {
    switch (mode) {
        case default_mode: return L"e2e_app";
        case cached_mode: return L"cache_app";
        case console_mode: return L"console_app";
        case console_cached_mode: return L"console_cache_app";
        case program_mode: return L"program_app";
        case program_cached_mode: return L"program_cache_app";
        case program_console_mode: return L"program_console_app";
        case program_console_cached_mode: return L"program_console_cache_app";
    }
    return L"?";
}

// A start in a TMP of its own. The cached launchers unpack below
// <TMP>\ombrix_cache\cache_app, so nothing of one run meets another.
struct mode_run : run_folder {
    launch_mode mode;
    explicit mode_run(launch_mode m) : run_folder(make_temp_folder(L"ombrix_contract")), mode(m) {}
    std::wstring kept_base() const { return temp + L"\\ombrix_cache\\cache_app"; }
    // TMP and TEMP name a file, so no folder can be made below them.
    void make_temp_unusable(process_options* o) const {
        std::wstring blocker = temp + L"\\not_a_folder";
        EXPECT_TRUE(write_file(blocker, "x"));
        o->environment[L"TMP"] = blocker;
        o->environment[L"TEMP"] = blocker;
    }
    process_options start(const wchar_t* launcher = nullptr) const {
        return options(beside_tests(launcher != nullptr ? launcher : app_launcher(mode)));
    }
};

// The arguments in a test application report, in order.
std::vector<std::wstring> report_arguments(const std::string& report) {
    std::vector<std::wstring> arguments;
    for (size_t at = report.find("argv="); at != std::string::npos; at = report.find("\nargv=", at + 1))
        arguments.push_back(report_value(report.substr(report[at] == '\n' ? at + 1 : at), "argv"));
    return arguments;
}

size_t report_file_count(const std::string& report) {
    size_t count = 0;
    for (size_t at = report.find("file="); at != std::string::npos; at = report.find("\nfile=", at + 1)) ++count;
    return count;
}

// Bytes as the test application's report writes a file's name: hex.
std::string hex_text(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// Starts launcher in run's mode, which must end with 0: its application's
// report, or "" (the failure recorded) when it didn't.
std::string report_of_start(const mode_run& run, const wchar_t* launcher) {
    process_result r = run_process(run.start(launcher));
    EXPECT_EQ(0u, r.exit_code) << mode_name(run.mode) << "\n" << describe(r);
    return r.exit_code == 0 ? read_file(run.report_path) : "";
}

// What the default mode's parent leaves in TMP after a run: nothing.
void expect_nothing_left(const mode_run& run, const std::string& what) {
    if (!is_cached(run.mode)) {
        EXPECT_TRUE(list_folder(run.temp).empty()) << what << ": leftovers in TMP";
    }
}

}  // namespace

TEST(application_contract, exit_codes_pass_through_unchanged) {
    struct row {
        const wchar_t* exit;  // TESTAPP_EXIT
        bool crash;
        DWORD expected;  // every mode
    } const rows[] = {
        {L"0", false, 0},           {L"1", false, 1},
        {L"2", false, 2},           {L"3", false, 3},
        {L"255", false, 255},       {L"-1", false, 0xFFFFFFFF},
        {L"0xC0000005", false, 0xC0000005},
        {L"", true, 0xC0000005},  // the exception code of a crash
    };
    for (launch_mode mode : every_mode) {
        for (const row& c : rows) {
            mode_run run(mode);
            process_options o = run.start();
            o.environment[L"TESTAPP_EXIT"] = c.exit;
            if (c.crash) o.environment[L"TESTAPP_CRASH"] = L"1";
            process_result r = run_process(o);
            std::string what = std::string(mode_name(mode)) + ", exit " + to_utf8(c.exit) + (c.crash ? " crash" : "");
            EXPECT_EQ(c.expected, r.exit_code) << what << "\n" << describe(r);
            expect_nothing_left(run, what);
        }
    }
}

TEST(application_contract, arguments_reach_the_application_exactly_as_given) {
    for (launch_mode mode : every_mode) {
        mode_run run(mode);
        std::vector<std::wstring> arguments = {
            app_launcher(mode), L"plain", L"two words", L"tab\there", L"quote\"inside", L"back\\slash",
            L"end\\", L"end space\\", L"\\\"lead", L"", L"\x00e9t\x00e9 \x4e2d\x6587", L"*.txt", L"last",
        };
        process_options o = run.start();
        o.command_line = quote_command_line(arguments);
        o.current_directory = test_program_directory();
        process_result r = run_process(o);
        ASSERT_EQ(0u, r.exit_code) << mode_name(mode) << "\n" << describe(r);
        std::string report = read_file(run.report_path);
        std::vector<std::wstring> seen = report_arguments(report);
        ASSERT_EQ(arguments.size(), seen.size()) << mode_name(mode) << "\n" << report;
        // A program sees its own path, inside the folder, as a program
        // started by the shell does.
        const std::wstring first = is_program(mode) ? report_value(report, "module") : beside_tests(app_launcher(mode));
        EXPECT_EQ(first, seen[0]) << mode_name(mode);
        if (is_program(mode)) {
            EXPECT_NE(std::wstring::npos, first.find(L"\\testprogram")) << to_utf8(first);
        }
        for (size_t i = 1; i < arguments.size(); ++i) EXPECT_EQ(arguments[i], seen[i]) << mode_name(mode) << " " << i;
        // A null element after the last, as in the C runtime's vector. Wine
        // differs: its CommandLineToArgvW, which the cached mode splits
        // with, ends its array so too, where Windows documents no such
        // element; the launcher's own copy ends it under both.
        EXPECT_EQ(L"null", report_value(report, "argv_end")) << mode_name(mode);
        EXPECT_EQ(test_program_directory(), report_value(report, "cwd")) << mode_name(mode);
        expect_nothing_left(run, mode_name(mode));
    }
}

// A file far down: the folders above it are made one level after another
// with one buffer, not one stack frame each (at some 8 KiB a level, 120
// missing levels overflowed the launcher's 1 MiB stack).
TEST(application_contract, a_file_400_folders_down_is_unpacked) {
    const wchar_t* launchers[] = {L"deep_app", L"deep_cached"};
    for (launch_mode mode : gui_modes) {
        mode_run run(mode);
        std::string report = report_of_start(run, launchers[mode]);
        if (report.empty()) continue;
        std::wstring deep;
        for (int level = 0; level < 400; ++level) deep += L"d\\";
        EXPECT_NE(std::string::npos, report.find("file=" + hex_text(to_utf8(deep + L"deep.txt")) + " 5 "))
            << mode_name(mode) << "\n" << report.substr(0, 2000);
        expect_nothing_left(run, mode_name(mode));
    }
}

// Many small files, written side by side: every one there, each of its
// own size, in both modes.
TEST(application_contract, many_small_files_are_all_unpacked) {
    const wchar_t* launchers[] = {L"many_small", L"many_small_cached"};
    for (launch_mode mode : gui_modes) {
        mode_run run(mode);
        std::string report = report_of_start(run, launchers[mode]);
        if (report.empty()) continue;
        // The cached mode's folder holds its stamp besides.
        EXPECT_EQ(mode == cached_mode ? 702u : 701u, report_file_count(report)) << mode_name(mode);
        for (int i = 0; i < 700; ++i) {
            std::string name = "part" + std::to_string(i % 10) + "\\small" + std::to_string(i) + ".dat";
            std::string line = "file=" + hex_text(name) + " " + std::to_string(i * 37 % 3000) + " ";
            EXPECT_NE(std::string::npos, report.find(line)) << mode_name(mode) << ": " << name;
        }
        expect_nothing_left(run, mode_name(mode));
    }
}

// The failure on a late entry (failures_report_their_line_... checks its
// report) leaves everything before it whole, the big file that was still
// being written among them, and nothing after it made.
TEST(application_contract, a_late_failure_leaves_what_came_before_it_whole) {
    mode_run run(default_mode);
    process_result r = run_process(run.start(L"late_failure"));
    ASSERT_EQ(2u, r.exit_code) << describe(r);
    std::vector<std::wstring> left = list_folder(run.temp, L"onefile_*");
    ASSERT_EQ(2u, left.size()) << "the run folder and its mark";
    std::wstring folder = run.temp + L"\\" + (left[0].size() < left[1].size() ? left[0] : left[1]);
    WIN32_FILE_ATTRIBUTE_DATA big;
    ASSERT_TRUE(GetFileAttributesExW((folder + L"\\big.bin").c_str(), GetFileExInfoStandard, &big));
    EXPECT_EQ(24000000u, big.nFileSizeLow);
    EXPECT_EQ(200u, list_folder(folder + L"\\early").size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\after.txt").c_str()));
}

// The hand-off variables, for a start with a clean environment and for one
// that inherited a run's values from elsewhere (a stale parent id, the
// random and time parts of another run's folder).
TEST(application_contract, handoff_variables_are_the_launchers_own) {
    enum expectation {
        absent,
        as_typed,           // OMBRIX_ORIGINAL_ARGV0: the first argument as given
        launcher_folder,    // the folder of the launcher executable
        the_parents_id,     // a live process other than the application's, not the inherited value
        fresh_random,       // eleven characters, not the inherited value
        fresh_time_us,      // six digits, not the inherited value
    };
    struct row {
        const char* variable;
        expectation in_default_mode;
        expectation in_cached_mode;
    } const rows[] = {
        {"OMBRIX_ONEFILE_DIRECTORY", launcher_folder, launcher_folder},
        {"OMBRIX_ORIGINAL_ARGV0", as_typed, as_typed},
        {"OMBRIX_ONEFILE_PARENT", the_parents_id, absent},
        {"OMBRIX_ONEFILE_TIME_US", fresh_time_us, absent},
        {"OMBRIX_ONEFILE_RANDOM", fresh_random, absent},
        {"OMBRIX_ONEFILE_START", absent, absent},  // the default template has no {TIME}
    };
    const std::wstring inherited_random = L"inheritedXX", inherited_time_us = L"123456";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION ended = {};
    std::wstring holder = quote_command_line({test_program_directory() + L"\\file_holder.exe"});
    ASSERT_TRUE(CreateProcessW(nullptr, &holder[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &ended));
    WaitForSingleObject(ended.hProcess, INFINITE);
    CloseHandle(ended.hThread);
    CloseHandle(ended.hProcess);
    // None, then parent ids that name no parent of this launcher: a process
    // that has ended, one of another executable, and texts that are no id.
    const std::wstring inherited_parents[] = {L"", std::to_wstring(ended.dwProcessId),
                                              std::to_wstring(GetCurrentProcessId()), L"12a4", L"99999999999", L" "};
    for (launch_mode mode : every_mode) {
        for (const std::wstring& inherited : inherited_parents) {
            mode_run run(mode);
            process_options o = run.start();
            o.command_line = app_launcher(mode);
            o.current_directory = test_program_directory();
            if (!inherited.empty()) {
                o.environment[L"OMBRIX_ONEFILE_PARENT"] = inherited;
                o.environment[L"OMBRIX_ONEFILE_RANDOM"] = inherited_random;
                o.environment[L"OMBRIX_ONEFILE_TIME_US"] = inherited_time_us;
                o.environment[L"OMBRIX_ONEFILE_START"] = L"1";
            }
            process_result r = run_process(o);
            std::string what = std::string(mode_name(mode)) + ", inherited parent '" + to_utf8(inherited) + "'";
            ASSERT_EQ(0u, r.exit_code) << what << "\n" << describe(r);
            std::string report = read_file(run.report_path);
            for (const row& c : rows) {
                std::wstring value = report_value(report, c.variable);
                std::string where = what + ", " + c.variable + "=" + to_utf8(value);
                switch (is_cached(mode) ? c.in_cached_mode : c.in_default_mode) {
                    case absent: EXPECT_EQ(L"", value) << where; break;
                    case as_typed: EXPECT_EQ(app_launcher(mode), value) << where; break;
                    case launcher_folder: EXPECT_EQ(test_program_directory(), value) << where; break;
                    case the_parents_id:
                        EXPECT_NE(L"", value) << where;
                        EXPECT_NE(inherited, value) << where;
                        EXPECT_NE(report_value(report, "pid"), value) << where << ": the application runs in the child";
                        break;
                    case fresh_random:
                        EXPECT_EQ(11u, value.size()) << where;
                        EXPECT_NE(inherited_random, value) << where;
                        break;
                    case fresh_time_us:
                        EXPECT_EQ(6u, value.size()) << where;
                        if (!inherited.empty()) {
                            EXPECT_NE(inherited_time_us, value) << where;
                        }
                        break;
                }
            }
            // A parent unpacks everything, whatever it inherited.
            EXPECT_EQ(unpacked_file_count(mode), report_file_count(report)) << what << "\n" << report;
            expect_nothing_left(run, what);
        }
    }
}

TEST(application_contract, a_start_from_the_application_runs_from_the_same_folder) {
    for (launch_mode mode : every_mode) {
        mode_run run(mode);
        std::wstring nested_report = run.report_path + L".nested";
        process_options o = run.start();
        o.environment[L"TESTAPP_NESTED"] = L"1";
        o.environment[L"TESTAPP_NESTED_REPORT"] = nested_report;
        process_result r = run_process(o);
        ASSERT_EQ(0u, r.exit_code) << mode_name(mode) << "\n" << describe(r);
        std::string outer = read_file(run.report_path), nested = read_file(nested_report);
        DeleteFileW(nested_report.c_str());
        EXPECT_EQ(report_value(outer, "module"), report_value(nested, "module")) << mode_name(mode);
        EXPECT_NE(report_value(outer, "pid"), report_value(nested, "pid")) << mode_name(mode);
        std::vector<std::wstring> arguments = report_arguments(nested);
        ASSERT_EQ(2u, arguments.size()) << mode_name(mode);
        EXPECT_EQ(L"nested", arguments[1]) << mode_name(mode);
        if (!is_cached(mode)) {
            // It joined the running parent: no second unpacking.
            EXPECT_EQ(report_value(outer, "OMBRIX_ONEFILE_PARENT"), report_value(nested, "OMBRIX_ONEFILE_PARENT"));
        } else {
            EXPECT_EQ(1u, list_folder(run.kept_base()).size()) << "one kept folder";
        }
        expect_nothing_left(run, mode_name(mode));
    }
}

// Standard input and output as pipes, both ways at once: what goes in
// comes back out, in every mode.
TEST(application_contract, pipes_reach_the_application_both_ways) {
    std::string input;
    for (int i = 0; i < 5000; ++i) input += "line " + std::to_string(i) + " of the input\n";
    for (launch_mode mode : every_mode) {
        mode_run run(mode);
        process_options o = run.start();
        o.environment[L"TESTAPP_ECHO"] = L"1";
        o.input = &input;
        process_result r = run_process(o);
        EXPECT_EQ(0u, r.exit_code) << mode_name(mode) << "\n" << describe(r).substr(0, 400);
        EXPECT_EQ(input.size(), r.out.size()) << mode_name(mode);
        EXPECT_TRUE(input == r.out) << mode_name(mode);
        expect_nothing_left(run, mode_name(mode));
    }
}

TEST(application_contract, the_applications_output_reaches_the_redirection) {
    for (launch_mode mode : every_mode) {
        mode_run run(mode);
        process_options o = run.start();
        o.environment[L"TESTAPP_STDOUT"] = L"hello from the application";
        process_result r = run_process(o);
        EXPECT_EQ(0u, r.exit_code) << mode_name(mode);
        EXPECT_EQ("hello from the application", r.out) << mode_name(mode);
        EXPECT_EQ("", r.err) << mode_name(mode);
    }
}

// CreateProcessW takes a command line of at most 32767 units, its
// terminator included. The default mode's child gets the full executable
// path and the arguments on its line; the line is made one unit short of
// that limit, and exactly that long, while the launcher itself is started
// under a short name. The cached mode starts no child: the application gets
// the argument either way. A program's line holds its path inside the
// folder, longer than the launcher's: a line its launcher's child takes but
// the runner can't pass on ends with the limit's abort, and one with room
// to spare reaches it.
TEST(application_contract, an_argument_as_long_as_the_childs_command_line_allows) {
    const DWORD fail_fast_code = 0xC0000409;
    struct row {
        size_t child_line_units;  // of the default mode's child
        DWORD in_default_mode;
        DWORD in_cached_mode;
        DWORD for_a_program;  // either mode
        // Wine differs: it starts a process with a line of 32767 units and
        // more, where Windows refuses it (error 87); the launcher's own rule
        // comes first, so the expectation is the same.
        const char* under_wine;
    } const rows[] = {
        {32000, 5, 5, 5, nullptr},
        {32766, 5, 5, fail_fast_code, "would start the program; the runner aborts before it asks"},
        {32767, fail_fast_code, 5, fail_fast_code, "would start the child; the launcher aborts before it asks"},
    };
    for (launch_mode mode : every_mode) {
        std::wstring full = quote_command_line({beside_tests(app_launcher(mode))});
        for (const row& c : rows) {
            mode_run run(mode);
            std::wstring argument(c.child_line_units - full.size() - 1, L'x');
            process_options o = run.start();
            o.command_line = std::wstring(app_launcher(mode)) + L" " + argument;
            o.current_directory = test_program_directory();
            o.environment[L"TESTAPP_EXIT"] = L"5";
            process_result r = run_process(o);
            DWORD expected = is_program(mode) ? c.for_a_program : is_cached(mode) ? c.in_cached_mode : c.in_default_mode;
            std::string what = std::string(mode_name(mode)) + ", " + std::to_string(c.child_line_units);
            if (c.under_wine != nullptr && expected == fail_fast_code && running_under_wine())
                what += " (under Wine, which " + std::string(c.under_wine) + ")";
            EXPECT_EQ(expected, r.exit_code) << what << "\n" << describe(r).substr(0, 400);
            if (expected == fail_fast_code) {
                EXPECT_EQ("", r.out + r.err) << what;
                continue;
            }
            std::vector<std::wstring> arguments = report_arguments(read_file(run.report_path));
            ASSERT_EQ(2u, arguments.size()) << what;
            EXPECT_EQ(argument, arguments[1]) << what;
        }
    }
}

// Failures: the report's line on its stream, nothing on the other, exit
// code 2. No failure runs a clean-up: in the default mode what was written
// stays; in the cached mode nothing is left at the kept folder's path, at
// most one stamped folder beside it, which a second start that fails the
// same way replaces rather than adds to.
TEST(application_contract, failures_report_their_line_on_their_stream_with_exit_code_2) {
    struct row {
        launch_mode mode;
        const wchar_t* launcher;
        bool unusable_temp;  // TMP and TEMP name a file, so no folder can be made below them
        report line;
        const char* detail;    // regex, for a report with a detail
        bool leaves_folder;  // default mode: a run folder stays
    } const rows[] = {
        {default_mode, L"bad_magic", false, report_no_payload, "", false},
        {default_mode, L"cut_short", false, report_damaged_payload, "", true},
        {default_mode, L"no_entries", false, report_damaged_payload, "", false},
        {default_mode, L"long_name", false, report_damaged_payload, "", true},
        {default_mode, L"no_run_code", false, report_no_entry_point, "", false},
        {default_mode, L"not_a_dll", false, report_load_failed, "193\\] [^\r\n]+", false},
        {default_mode, L"file_blocks_folder", false, report_open_failed, "[^']*\\\\blocker\\\\x\\.txt", true},
        // The second of two entries that name one file: never written over
        // the first (it used to be).
        {default_mode, L"name_collision", false, report_open_failed, "[^']*\\\\DUP\\.TXT", true},
        // A late entry, while a big file and many small ones before it are
        // still being written.
        {default_mode, L"late_failure", false, report_open_failed, "[^']*\\\\blocker\\\\x\\.txt", true},
        {default_mode, L"e2e_app", true, report_open_failed,
         ".*\\\\not_a_folder\\\\onefile_[^']*\\\\testapp\\.dll", false},
        {cached_mode, L"cache_cut", false, report_damaged_payload, "", false},
        {cached_mode, L"name_collision_cached", false, report_open_failed, "[^']*\\\\DUP\\.TXT", false},
        {cached_mode, L"cache_app", true, report_open_failed,
         ".*\\\\not_a_folder\\\\ombrix_cache\\\\cache_app\\\\[0-9a-f]{16}\\.new-[^'\\\\]+\\\\testapp\\.dll", false},
        {console_mode, L"console_app", true, report_open_failed,
         ".*\\\\not_a_folder\\\\onefile_[^']*\\\\testapp\\.dll", false},
        {console_cached_mode, L"console_cache_app", true, report_open_failed,
         ".*\\\\not_a_folder\\\\ombrix_cache\\\\cache_app\\\\[0-9a-f]{16}\\.new-[^'\\\\]+\\\\testapp\\.dll", false},
    };
    for (const row& c : rows) {
        mode_run run(c.mode);
        process_options o = run.start(c.launcher);
        if (c.unusable_temp) run.make_temp_unusable(&o);
        for (int start = 0; start < (is_cached(c.mode) ? 2 : 1); ++start) {
            process_result r = run_process(o);
            std::string what = std::string(mode_name(c.mode)) + ", " + to_utf8(c.launcher) +
                               (c.unusable_temp ? " with a file as TEMP" : "") + ", start " + std::to_string(start);
            EXPECT_EQ(2u, r.exit_code) << what << "\n" << describe(r);
            EXPECT_TRUE(wrote_report(r, c.line, c.detail)) << what << "\n" << describe(r);
            if (!is_cached(c.mode)) {
                EXPECT_EQ(c.leaves_folder, !list_folder(run.temp, L"onefile_*").empty()) << what;
                continue;
            }
            std::vector<std::wstring> left = list_folder(run.kept_base());
            EXPECT_LE(left.size(), 1u) << what;
            for (const std::wstring& name : left)
                EXPECT_TRUE(std::regex_match(to_utf8(name), std::regex("[0-9a-f]{16}\\.new-.+"))) << to_utf8(name);
        }
    }
}

// A module whose DLL was left out of the pack: the load report, then a
// line naming the DLL, whether the module imports it or a packed DLL does,
// in the child of the default mode as in the cached mode's one process.
// A load that fails for another reason names none (not_a_dll above).
TEST(application_contract, a_dll_left_out_of_the_pack_is_named_after_the_load_report) {
    struct row {
        launch_mode mode;
        const wchar_t* launcher;
    } const rows[] = {
        {default_mode, L"missing_direct"},
        {default_mode, L"missing_through"},
        {cached_mode, L"missing_direct_cached"},
    };
    const std::regex expected(report_pattern(report_load_failed, "126\\] [^\r\n]+") +
                              report_pattern(report_missing_dll, "left_out\\.dll"));
    for (const row& c : rows) {
        mode_run run(c.mode);
        process_result r = run_process(run.start(c.launcher));
        const std::string what = std::string(mode_name(c.mode)) + ", " + to_utf8(c.launcher);
        EXPECT_EQ(2u, r.exit_code) << what << "\n" << describe(r);
        EXPECT_TRUE(r.out.empty() && std::regex_match(r.err, expected)) << what << "\n" << describe(r);
    }
}

// Started as from a shortcut, the report has no stream to go to: a person
// would see it in a message box (tests/desktop shows it on a virtual
// display), and the process ends with 2 once it is closed. Wine differs
// where it has no display, as for this test (its CMake sets none): no window
// can be made, so the box returns at once and the run ends as it did before
// there was a box.
TEST(application_contract, without_standard_handles_a_failure_still_ends_with_exit_code_2) {
    struct row {
        launch_mode mode;
        const wchar_t* launcher;
        bool unusable_temp;  // TMP and TEMP name a file: the launcher fails before the application
    } const rows[] = {
        {default_mode, L"no_run_code", false},
        {cached_mode, L"cache_cut", false},
        {console_mode, L"console_app", true},
        {console_cached_mode, L"console_cache_app", true},
        {program_mode, L"program_app", true},
        {program_console_cached_mode, L"program_console_cache_app", true},
    };
    for (const row& c : rows) {
        mode_run run(c.mode);
        process_options o = run.start(c.launcher);
        if (c.unusable_temp) run.make_temp_unusable(&o);
        o.no_standard_handles = true;
        process_result r = run_process(o);
        EXPECT_EQ(2u, r.exit_code) << mode_name(c.mode) << "\n" << describe(r);
        EXPECT_EQ("", r.out + r.err) << mode_name(c.mode);
    }
}

// A program the runner can't start: its report names the program and the
// system's error, with exit code 2, in both kinds. The kept folder's
// program is renamed away between two starts (the folder, its file count
// and sizes kept, still looks complete), as a scanner quarantining it
// might.
TEST(application_contract, a_program_that_cannot_be_started_is_reported) {
    for (launch_mode mode : {program_cached_mode, program_console_cached_mode}) {
        mode_run run(mode);
        ASSERT_EQ(0u, run_process(run.start()).exit_code) << mode_name(mode);
        std::vector<std::wstring> kept = list_folder(run.kept_base());
        ASSERT_EQ(1u, kept.size()) << mode_name(mode);
        const std::wstring program = run.kept_base() + L"\\" + kept[0] + L"\\" +
                                     (mode == program_cached_mode ? L"testprogram.exe" : L"testprogram_console.exe");
        ASSERT_TRUE(MoveFileW(program.c_str(), (program + L".away").c_str())) << to_utf8(program);
        process_result r = run_process(run.start());
        EXPECT_EQ(2u, r.exit_code) << mode_name(mode) << "\n" << describe(r);
        EXPECT_TRUE(wrote_report(r, report_program_failed, ".*\\\\testprogram[_a-z]*\\.exe|2\\] [^\r\n]+"))
            << mode_name(mode) << "\n" << describe(r);
    }
}
