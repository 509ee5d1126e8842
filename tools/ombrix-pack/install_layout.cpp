/*
 * Finds the installed kit folder from the running program's own path. It takes /proc/self/exe,
 * climbs two parents to the prefix, appends the fixed kit suffix and keeps the result only if it
 * is a directory.
 */
#include "ombrix-pack/install_layout.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

// The kit's place below the install prefix; the program is in <prefix>/bin.
static const char kit_below_prefix[] = "/share/ombrix-onefile/kit";

static std::string own_program_path() {
    char path[PATH_MAX];
    // Reads at most PATH_MAX-1 bytes, and n gives the length because readlink adds no terminator.
    // A failure yields an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    return std::string(path, static_cast<size_t>(n));
}

static std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path without a usable parent gives an empty string. /usr/bin/ombrix-pack climbs to
    // /usr/bin and then /usr, but /ombrix-pack gives empty.
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string installed_kit_dir() {
    const std::string prefix = parent_of(parent_of(own_program_path()));
    if (prefix.empty()) return std::string();
    const std::string kit = prefix + kit_below_prefix;
    struct stat info;
    if (stat(kit.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    return kit;
}
