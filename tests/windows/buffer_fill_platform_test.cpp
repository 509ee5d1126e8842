// The buffer-fill rule (base/buffer_fill.h) against the platform: each of
// the calls the launcher reads through it, given a buffer exactly right for
// its text and terminator and one unit short, read as the launcher reads it.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <string>
#include <vector>

#include "base/buffer_fill.h"
#include "run_process.h"

namespace {

const wchar_t variable_name[] = L"OMBRIX_BUFFER_FILL_TEST";

// One call, as the launcher makes it: the result it hands to
// buffer_fill_of for a buffer of capacity units.
typedef DWORD (*filling_call)(wchar_t* buffer, DWORD capacity);

DWORD module_file_name(wchar_t* buffer, DWORD capacity) { return GetModuleFileNameW(nullptr, buffer, capacity); }
DWORD temp_path(wchar_t* buffer, DWORD capacity) { return GetTempPathW(capacity, buffer); }
DWORD full_path(wchar_t* buffer, DWORD capacity) {
    return GetFullPathNameW(L"a\\b\\..\\c.txt", capacity, buffer, nullptr);
}
DWORD short_path(wchar_t* buffer, DWORD capacity) {
    return GetShortPathNameW(test_program_directory().c_str(), buffer, capacity);
}
DWORD final_path(wchar_t* buffer, DWORD capacity) {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    HANDLE file = CreateFileW(own, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = GetFinalPathNameByHandleW(file, buffer, capacity, 0);
    CloseHandle(file);
    return n;
}
DWORD environment_value(wchar_t* buffer, DWORD capacity) {
    return GetEnvironmentVariableW(variable_name, buffer, capacity);
}
DWORD module_name_of_process(wchar_t* buffer, DWORD capacity) {
    return K32GetModuleFileNameExW(GetCurrentProcess(), nullptr, buffer, capacity);
}
// A failed query counts as no result, as the launcher's role test reads it.
DWORD process_image_name(wchar_t* buffer, DWORD capacity) {
    DWORD size = capacity;
    return QueryFullProcessImageNameW(GetCurrentProcess(), 0, buffer, &size) ? size : 0;
}

}  // namespace

TEST(buffer_fill_platform, each_call_read_through_the_rule_tells_a_full_buffer_from_a_cut_off_one) {
    SetEnvironmentVariableW(variable_name, L"a value of some length");
    struct row {
        const char* call;
        filling_call fill;
        buffer_fill one_unit_short;  // with room for the text but not its terminator
    } const rows[] = {
        {"GetModuleFileNameW", module_file_name, buffer_cut_off},
        {"GetTempPathW", temp_path, buffer_cut_off},
        {"GetFullPathNameW", full_path, buffer_cut_off},
        {"GetShortPathNameW", short_path, buffer_cut_off},
        {"GetFinalPathNameByHandleW", final_path, buffer_cut_off},
        {"GetEnvironmentVariableW", environment_value, buffer_cut_off},
        {"K32GetModuleFileNameExW", module_name_of_process, buffer_cut_off},
        // It fails with ERROR_INSUFFICIENT_BUFFER rather than cutting off.
        {"QueryFullProcessImageNameW", process_image_name, buffer_failed},
    };
    for (const row& c : rows) {
        std::vector<wchar_t> roomy(32768, 0);
        DWORD roomy_result = c.fill(roomy.data(), static_cast<DWORD>(roomy.size()));
        ASSERT_EQ(buffer_filled, buffer_fill_of(roomy_result, static_cast<uint32_t>(roomy.size()))) << c.call;
        const std::wstring text = roomy.data();
        ASSERT_FALSE(text.empty()) << c.call;
        const DWORD exact = static_cast<DWORD>(text.size() + 1);

        std::vector<wchar_t> right(exact, 0x7777);
        DWORD n = c.fill(right.data(), exact);
        EXPECT_EQ(buffer_filled, buffer_fill_of(n, exact)) << c.call << " with " << exact << " units returned " << n;
        EXPECT_EQ(text, std::wstring(right.data())) << c.call;

        std::vector<wchar_t> short_one(exact - 1, 0x7777);
        n = c.fill(short_one.data(), exact - 1);
        EXPECT_EQ(c.one_unit_short, buffer_fill_of(n, exact - 1))
            << c.call << " with " << exact - 1 << " units returned " << n << ", error " << GetLastError();
    }
    SetEnvironmentVariableW(variable_name, nullptr);
}
