// Waits until a top-level window of the class named exists, hidden ones
// included, for at most SECONDS: the end-of-session test ends the session
// only once the launcher's window for it is there, however long a loaded
// machine takes to make it.
//   window_wait CLASS SECONDS        exit 0: it is there; 1: not in time
#include <windows.h>

#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const ULONGLONG most_ms = 1000ull * wcstoul(argv[2], nullptr, 10);
    for (ULONGLONG start = GetTickCount64(); FindWindowW(argv[1], nullptr) == nullptr; Sleep(20))
        if (GetTickCount64() - start >= most_ms) return 1;
    return 0;
}
