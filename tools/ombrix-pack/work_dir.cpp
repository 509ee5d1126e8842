/*
 * Creates the folder a build runs in: either the user's own folder, which is kept, or a fresh
 * mkdtemp folder registered with the interrupt cleanup. Signals stay blocked from creating the
 * temporary folder until it is registered, so an interrupt cannot leave it behind untracked.
 * remove_work_dir untracks the folder before deleting it.
 */
#include "ombrix-pack/work_dir.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/interrupt_cleanup.h"
#include "ombrix-pack/remove_tree.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

// Relative paths are joined to the current folder. If getcwd fails, the path is returned
// unchanged.
static std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

bool make_work_dir(const std::string& keep, std::string* path) {
    if (!keep.empty()) {
        if (mkdir(keep.c_str(), 0700) != 0) {
            report_error("cannot create the work folder %s: %s", printable_path(keep).c_str(), strerror(errno));
            return false;
        }
        *path = absolute(keep);
        return true;
    }
    const char* temp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the XXXXXX in place, which is why pattern
    // is passed as writable storage.
    std::string pattern = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/ombrix-pack-XXXXXX";
    sigset_t saved;
    interrupt_block(&saved);
    if (mkdtemp(&pattern[0]) == nullptr) {
        const int failure = errno;
        interrupt_restore(&saved);
        report_error("cannot create a work folder in %s: %s", printable_path(pattern).c_str(), strerror(failure));
        return false;
    }
    *path = absolute(pattern);
    const bool tracked = interrupt_track_folder(*path);
    // A folder that could not be registered is removed at once, so no folder exists that an
    // interrupt would not clean up.
    if (!tracked) rmdir(pattern.c_str());
    interrupt_restore(&saved);
    return tracked;
}

void remove_work_dir(const std::string& path) {
    interrupt_untrack_folder();
    remove_tree(path.c_str());
}
