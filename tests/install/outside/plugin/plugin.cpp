// Exported with C linkage so GetProcAddress finds answer; it returns 42.
extern "C" __declspec(dllexport) int answer() { return 42; }
