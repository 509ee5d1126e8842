// The launcher end to end under the platform: real one-file executables
// started as a user would start them, checked from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <ctype.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "run_process.h"

namespace {

struct report {
    std::map<std::string, std::wstring> values;
    std::vector<std::wstring> argv;
    std::map<std::wstring, std::string> files;  // relative path -> "size hash"
};

std::wstring unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return from_utf8(bytes);
}

report parse_report(const std::string& text) {
    report r;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "argv") {
            r.argv.push_back(unhex(value));
        } else if (key == "file") {
            size_t blank = value.find(' ');
            r.files[unhex(value.substr(0, blank))] = value.substr(blank + 1);
        } else if (key == "argc" || key == "pid") {
            r.values[key] = from_utf8(value);
        } else {
            r.values[key] = unhex(value);
        }
    }
    return r;
}

std::wstring launcher(const wchar_t* name) { return test_program_directory() + L"\\" + name + L".exe"; }

// Each run gets its own temporary folder, so what a run leaves behind is
// seen, and ctest -j runs don't meet.
struct run_folder {
    std::wstring temp = make_temp_folder(L"ombrix_e2e");
    std::wstring report_path = temp + L"\\..\\" + temp.substr(temp.find_last_of(L'\\') + 1) + L".report";
    ~run_folder() {
        remove_tree(temp);
        DeleteFileW(report_path.c_str());
    }
    process_options options(const std::wstring& command_line) const {
        process_options o;
        o.command_line = command_line;
        o.environment[L"TMP"] = temp;
        o.environment[L"TEMP"] = temp;
        o.environment[L"TESTAPP_REPORT"] = report_path;
        return o;
    }
};

}  // namespace

TEST(e2e, extraction_folder_is_named_filled_and_removed) {
    run_folder folder;
    process_result r = run_process(folder.options(quote_command_line({launcher(L"e2e_app")})));
    ASSERT_EQ(0u, r.exit_code) << describe(r);
    report seen = parse_report(read_file(folder.report_path));
    std::wstring module = seen.values["module"];
    std::wstring directory = module.substr(0, module.find_last_of(L'\\'));
    std::wstring name = directory.substr(directory.find_last_of(L'\\') + 1);
    wchar_t full_temp[4096];
    GetFullPathNameW(folder.temp.c_str(), 4096, full_temp, nullptr);
    EXPECT_EQ(std::wstring(full_temp), directory.substr(0, directory.find_last_of(L'\\')));
    std::wstring parent = seen.values["OMBRIX_ONEFILE_PARENT"];
    EXPECT_EQ(L"onefile_" + parent + L"_" + seen.values["OMBRIX_ONEFILE_TIME_US"] + L"_" +
                  seen.values["OMBRIX_ONEFILE_RANDOM"],
              name);
    EXPECT_TRUE(std::regex_match(to_utf8(name), std::regex("onefile_[0-9]+_[0-9]{6}_[A-Za-z0-9_-]{11}"))) << to_utf8(name);
    EXPECT_NE(parent, seen.values["pid"]) << "the application runs in the child, not the parent";
    EXPECT_EQ(L"testapp.dll", module.substr(module.find_last_of(L'\\') + 1));

    // Every packed file, byte for byte (sizes and FNV-1a hashes, as the
    // application computed them inside the folder).
    std::map<std::wstring, std::string> expected = {
        {L"testapp.dll", ""},
        {L"readme.txt", "33 "},
        {L"empty.dat", "0 cbf29ce484222325"},
        {L"piece.bin", "32769 "},
        {L"data\\sub\\deep\\file.txt", "19 "},
        {L"Donn\x00e9" L"es\\\x00e9t\x00e9.txt", "15 "},
    };
    EXPECT_EQ(expected.size(), seen.files.size());
    for (const auto& file : expected) {
        auto found = seen.files.find(file.first);
        ASSERT_NE(found, seen.files.end()) << "missing " << to_utf8(file.first);
        EXPECT_EQ(0u, found->second.find(file.second)) << to_utf8(file.first) << ": " << found->second;
    }
    EXPECT_TRUE(list_folder(folder.temp).empty()) << "the extraction folder outlived the run";
}

// Starts e2e_app with TMP and TEMP naming a file, so no folder can be made
// where it unpacks.
static process_result run_with_a_file_as_temp(run_folder& folder, const std::wstring& file_name) {
    std::wstring blocker = folder.temp + L"\\" + file_name;
    EXPECT_TRUE(write_file(blocker, "x"));
    process_options o = folder.options(quote_command_line({launcher(L"e2e_app")}));
    o.environment[L"TMP"] = blocker;
    o.environment[L"TEMP"] = blocker;
    return run_process(o);
}

TEST(e2e, busy_folder_is_retried_then_removed_or_left_behind) {
    struct row {
        const wchar_t* hold_ms;  // null: until the launcher has ended and the test lets go
        bool removed;
    } rows[] = {{L"1200", true}, {nullptr, false}};
    for (const row& c : rows) {
        run_folder folder;
        process_options o = folder.options(quote_command_line({launcher(L"e2e_app")}));
        // The application returns only once the holder holds its module, so
        // a holder slow to start can't miss the launcher's retries.
        std::wstring held = folder.report_path + L".held";
        std::wstring release = folder.report_path + L".release";
        std::vector<std::wstring> holding = {held};
        if (c.hold_ms == nullptr) holding.push_back(release);
        o.environment[L"TESTAPP_HOLD"] = quote_command_line({test_program_directory() + L"\\file_holder.exe"}) +
                                         L" \"%MODULE%\" " + (c.hold_ms != nullptr ? c.hold_ms : L"60000") + L" " +
                                         quote_command_line(holding);
        o.environment[L"TESTAPP_WAIT_FILE"] = held;
        o.environment[L"TESTAPP_SLEEP_MS"] = L"500";
        o.environment[L"TESTAPP_EXIT"] = L"7";
        ULONGLONG start = GetTickCount64();
        process_result r = run_process(o);
        ULONGLONG elapsed = GetTickCount64() - start;
        EXPECT_EQ(7u, r.exit_code) << describe(r);
        EXPECT_EQ(c.removed, list_folder(folder.temp).empty())
            << "hold " << (c.hold_ms != nullptr ? to_utf8(c.hold_ms) : "until released");
        if (!c.removed) {
            // 21 deletes with 20 pauses of 100 ms between them came first.
            EXPECT_GE(elapsed, 2000u + 500u);
            // The holder lets go, and deletes the file that told it to once
            // it has.
            EXPECT_TRUE(write_file(release, "go"));
            for (ULONGLONG asked = GetTickCount64();
                 GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES && GetTickCount64() - asked < 10000;)
                Sleep(20);
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(release.c_str())) << "the holder never let go";
        }
        DeleteFileW(held.c_str());
    }
}

// A path in a report shows a character the ANSI code page lacks as '?',
// never as a look-alike that would name another path (best fit prints ł as
// l). The character is the first of a few that this code page lacks and
// best fit turns into a plain letter.
TEST(e2e, report_marks_path_characters_the_code_page_lacks) {
    auto narrow = [](const std::wstring& text, DWORD flags) {
        char out[256] = {};
        WideCharToMultiByte(CP_ACP, flags, text.c_str(), -1, out, sizeof out, "?", nullptr);
        return std::string(out);
    };
    std::wstring lacking;
    for (const wchar_t* candidate : {L"\x0142", L"\x0100", L"\x01ce", L"\x0111"}) {
        std::string best_fit = narrow(candidate, 0);
        if (narrow(candidate, WC_NO_BEST_FIT_CHARS) == "?" && best_fit.size() == 1 && isalpha(best_fit[0])) {
            lacking = candidate;
            break;
        }
    }
    ASSERT_NE(L"", lacking) << "the ANSI code page " << GetACP() << " has all the candidate characters";
    run_folder folder;
    process_result r = run_with_a_file_as_temp(folder, L"not_a_folder_" + lacking);
    EXPECT_EQ(2u, r.exit_code) << describe(r);
    EXPECT_NE(std::string::npos, r.err.find("\\not_a_folder_?\\onefile_")) << describe(r);
    EXPECT_EQ(std::string::npos, r.err.find("\\not_a_folder_" + narrow(lacking, 0) + "\\")) << describe(r);
}

