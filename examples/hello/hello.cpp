// The smallest application: a DLL exporting run_code. It greets, shows
// where it runs from and the launcher's variables, lists the arguments it
// was started with and prints greeting.txt: the packed folder
// (data/ here) is unpacked next to the module, so it lies beside module_path.
#include <windows.h>

#include <string>

namespace {

// Standard output as UTF-8 bytes, the same whether it is a console, a pipe
// or a file.
void print(const std::wstring& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::string read_small_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    char buffer[4096];
    DWORD got = 0;
    std::string text;
    if (ReadFile(file, buffer, sizeof buffer, &got, nullptr)) text.assign(buffer, got);
    CloseHandle(file);
    return text;
}

}  // namespace

extern "C" __declspec(dllexport) int run_code(int argc, wchar_t** argv, const wchar_t* module_path) {
    print(L"Hello from a single-file application!\n");
    print(L"module: " + std::wstring(module_path) + L"\n");
    for (const wchar_t* name : {L"OMBRIX_ONEFILE_DIRECTORY", L"OMBRIX_ORIGINAL_ARGV0"}) {
        wchar_t value[32768];
        DWORD n = GetEnvironmentVariableW(name, value, 32768);
        print(std::wstring(name) + L": " + (n > 0 && n < 32768 ? value : L"(not set)") + L"\n");
    }
    for (int i = 1; i < argc; ++i) print(L"argument " + std::to_wstring(i) + L": " + argv[i] + L"\n");
    std::wstring folder(module_path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    std::string greeting = read_small_file(folder + L"greeting.txt");
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        WriteFile(out, greeting.data(), static_cast<DWORD>(greeting.size()), &written, nullptr);
    return 0;
}
