// An ordinary console program of the same project, packed as it is: it
// prints its arguments and the data file it finds beside its own path.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    wchar_t path[4200];
    DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    path[n] = 0;
    if (wchar_t* last = wcsrchr(path, L'\\')) *last = 0;
    wcscat(path, L"\\message.txt");
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) return 3;
    char text[256] = {};
    fread(text, 1, sizeof text - 1, file);
    fclose(file);
    for (int i = 1; i < argc; ++i) wprintf(L"tool argument: %ls\n", argv[i]);
    printf("tool message: %s\n", text);
    return 0;
}
