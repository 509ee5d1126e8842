// An ordinary console program, written as any program is (wmain, its files
// found beside its own path), packed as it is: ombrix_add_onefile(...
// PROGRAM) puts it with data/ into one executable, which starts it from the
// folder it unpacks into.
#include <windows.h>

#include <stdio.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t self[32768];
    DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    std::wstring folder(self, n);
    folder.resize(folder.find_last_of(L'\\') + 1);
    printf("Hello from an ordinary program, packed as it is!\n");
    for (int i = 1; i < argc; ++i) wprintf(L"argument %d: %ls\n", i, argv[i]);
    FILE* greeting = _wfopen((folder + L"greeting.txt").c_str(), L"rb");
    if (greeting == nullptr) return 1;
    char text[4096];
    size_t got = fread(text, 1, sizeof text, greeting);
    fclose(greeting);
    fwrite(text, 1, got, stdout);
    return 0;
}
