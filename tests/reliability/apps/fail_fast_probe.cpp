// Ends through the launcher's abort, the way its argument names, so that a
// Windows-side test sees the whole exit status of each way:
//   fail_fast_probe instruction | no-instruction | queried
#include <string>

#include "base/fail_fast.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    std::wstring way = argv[1];
    if (way == L"instruction") fail_fast_as(true);
    if (way == L"no-instruction") fail_fast_as(false);
    if (way == L"queried") fail_fast();
    return 2;
}
