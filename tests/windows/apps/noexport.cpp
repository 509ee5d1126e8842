// A valid DLL without run_code.
extern "C" __declspec(dllexport) int something_else(void) { return 0; }
