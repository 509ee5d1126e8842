/*
 * Records the files a run reads by device and inode, and checks paths against them.
 * record_input_file refuses a path that cannot be opened or is not a regular file.
 * check_not_an_input compares an existing path's identity with each record, so a hard link or
 * another spelling of an input is caught. same_file compares two paths by identity when both
 * exist, and by resolved folder plus name when neither does.
 */
#include "ombrix-pack/pack_inputs.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

bool record_input_file(const std::string& path, const char* what, pack_inputs* inputs) {
    const std::string shown = printable_path(path);
    // O_NONBLOCK: a fifo must not hang the run.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    // fstat is done on the opened fd, so the type checked is the type of the file that was
    // actually opened. errno comes from whichever of the two calls failed.
    if (fd < 0 || fstat(fd, &info) != 0) {
        report_error("cannot read %s %s: %s", what, shown.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    // Directories, fifos and devices are refused here, after the fd is closed.
    if (!S_ISREG(info.st_mode)) {
        report_error("%s %s is not a regular file", what, shown.c_str());
        return false;
    }
    inputs->files.push_back({path, info.st_dev, info.st_ino});
    return true;
}

bool check_not_an_input(const std::string& path, const char* role, const pack_inputs& inputs) {
    struct stat info;
    // A path that cannot be stat'ed, for example one that does not exist yet, is not treated as an
    // input.
    if (stat(path.c_str(), &info) != 0) return true;
    for (const input_file& input : inputs.files) {
        if (input.device == info.st_dev && input.inode == info.st_ino) {
            report_error("%s %s is also an input (%s)", role, printable_path(path).c_str(),
                         printable_path(input.path).c_str());
            return false;
        }
    }
    return true;
}

// The folder resolved, then the name: "a/../b/x" and "b/x" meet.
static bool resolved_location(const std::string& path, std::string* location) {
    // "x" gives the folder ".", "/x" gives "/", and "a/b/x" gives "a/b". realpath needs that
    // folder to exist, and the last name is kept unresolved.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return false;
    *location = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    free(real);
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat info_a, info_b;
    const bool a_exists = stat(a.c_str(), &info_a) == 0, b_exists = stat(b.c_str(), &info_b) == 0;
    if (a_exists && b_exists) return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
    // If one path exists and the other does not, they cannot be the same file.
    if (a_exists != b_exists) return false;
    std::string location_a, location_b;
    // If neither path exists, they are compared by resolved location. The result is false when
    // either folder cannot be resolved.
    return resolved_location(a, &location_a) && resolved_location(b, &location_b) && location_a == location_b;
}
