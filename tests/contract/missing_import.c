// DLLs of a module whose import is left out of the pack, one source built
// four ways: LEFT_OUT, the DLL nobody packs; PACKED_DEPENDENCY, a packed
// DLL that imports it; MODULE_DIRECT and MODULE_THROUGH, application
// modules that import the one directly and through the other.
#include <stddef.h>

#if defined(LEFT_OUT)
__declspec(dllexport) int left_out_value(void) { return 7; }
#elif defined(PACKED_DEPENDENCY)
__declspec(dllimport) int left_out_value(void);
__declspec(dllexport) int packed_value(void) { return left_out_value() + 1; }
#else
#if defined(MODULE_DIRECT)
__declspec(dllimport) int left_out_value(void);
#define value left_out_value
#else
__declspec(dllimport) int packed_value(void);
#define value packed_value
#endif
__declspec(dllexport) int run_code(int argc, wchar_t** argv, const wchar_t* module_path) {
    (void)argc;
    (void)argv;
    (void)module_path;
    return value();
}
#endif
