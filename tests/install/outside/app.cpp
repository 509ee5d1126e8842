// Prints the packed data file and calls the packed plug-in, so the test sees
// both folders arrived and the plug-in is the one just built.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

typedef int (*plugin_answer_function)();

extern "C" __declspec(dllexport) int run_code(int, wchar_t**, const wchar_t* module_path) {
    wchar_t folder[4096];
    wcsncpy(folder, module_path, 4095);
    folder[4095] = 0;
    if (wchar_t* last = wcsrchr(folder, L'\\')) *last = 0;
    wchar_t path[4200];
    swprintf(path, 4200, L"%ls\\message.txt", folder);
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) return 3;
    char text[256] = {};
    fread(text, 1, sizeof text - 1, file);
    fclose(file);
    swprintf(path, 4200, L"%ls\\plugin.dll", folder);
    HMODULE plugin = LoadLibraryW(path);
    if (plugin == nullptr) return 4;
    auto answer = reinterpret_cast<plugin_answer_function>(reinterpret_cast<void*>(GetProcAddress(plugin, "answer")));
    if (answer == nullptr) return 5;
    printf("message: %s\nplugin: %d\n", text, answer());
    fflush(stdout);
    return 0;
}
