/*
 * Reads a process's creation time through GetProcessTimes and joins the FILETIME's two 32-bit
 * halves, high first, into one count.
 */
#include "base/process_times.h"

#include <windows.h>

bool process_creation_time(void* process, uint64_t* created) {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return false;
    *created = (uint64_t(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    return true;
}
