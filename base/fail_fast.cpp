#include "base/fail_fast.h"

#include <stdlib.h>

// FAST_FAIL_FATAL_APP_EXIT
static const unsigned fail_fast_code = 7;

void fail_fast() {
#if defined(_WIN32) && defined(__x86_64__)
    __asm__ volatile("int $0x29" : : "c"(fail_fast_code) : "memory");
#endif
    (void)fail_fast_code;
    abort();
}
