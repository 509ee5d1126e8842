#include "ombrix-pack/work_dir.h"

#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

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
    std::string pattern = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/ombrix-pack-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        report_error("cannot create a work folder in %s: %s", printable_path(pattern).c_str(), strerror(errno));
        return false;
    }
    *path = absolute(pattern);
    return true;
}

static int remove_one(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

void remove_work_dir(const std::string& path) {
    nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}
