/*
 * Answers the packer's system questions on POSIX from /proc, sysconf and the monotonic clock; the
 * console steps do nothing here.
 */
#include "ombrix-pack/host/host_system.h"

#include <limits.h>
#include <time.h>
#include <unistd.h>

std::string own_program_path() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string takes exactly n bytes; a failure gives an
    // empty string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    return std::string(path, static_cast<size_t>(n));
}

int processor_count() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 1 ? 1 : static_cast<int>(online);
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void prepare_terminal() {}

bool terminal_takes_escapes() { return true; }

bool console_is_its_own() { return false; }

void wait_for_key_press() {}

double monotonic_seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}
