/* The Lua 5.4 interpreter, built unchanged from Debian's sources, as an
 * application module: its lua.c is compiled with its main renamed to
 * lua_interpreter_main (CMakeLists.txt), and run_code hands it the
 * arguments as the C runtime hands them to a console program's main, in
 * the ANSI code page. */
#include <windows.h>

#include <stdlib.h>

int lua_interpreter_main(int argc, char **argv);

__declspec(dllexport) int run_code(int argc, wchar_t **argv, const wchar_t *module_path) {
    (void)module_path;
    char **narrow = calloc((size_t)argc + 1, sizeof *narrow);
    if (narrow == NULL) return EXIT_FAILURE;
    for (int i = 0; i < argc; ++i) {
        int size = WideCharToMultiByte(CP_ACP, 0, argv[i], -1, NULL, 0, NULL, NULL);
        narrow[i] = malloc(size > 0 ? (size_t)size : 1);
        if (narrow[i] == NULL) return EXIT_FAILURE;
        narrow[i][0] = '\0';
        if (size > 0) WideCharToMultiByte(CP_ACP, 0, argv[i], -1, narrow[i], size, NULL, NULL);
    }
    return lua_interpreter_main(argc, narrow);
}
