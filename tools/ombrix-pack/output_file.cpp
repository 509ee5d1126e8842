/*
 * Writes an output through a temporary file in the same directory. output_open creates the file
 * and tracks it for removal on a signal. output_commit syncs it, closes it and renames it to the
 * final name, and output_discard removes it. Keeping the temporary beside the target keeps the
 * rename on one file system.
 */
#include "ombrix-pack/output_file.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/interrupt_cleanup.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

namespace {

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A bare name lies in the current directory, and /out gives "/", so the template never starts
    // at an empty directory.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool output_open(const std::string& final_path, output_file* out) {
    const std::string shown = printable_path(final_path);
    struct stat info;
    if (stat(final_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        report_error("output %s is a directory", shown.c_str());
        return false;
    }
    out->final_path = final_path;
    out->temp_path = directory_of(final_path) + "/.ombrix-pack-XXXXXX";
    sigset_t saved;
    // Signals stay blocked from creation until tracking, so an interrupt cannot leave an untracked
    // temporary file.
    interrupt_block(&saved);
    out->fd = mkstemp(&out->temp_path[0]);
    if (out->fd < 0) {
        const int failure = errno;
        interrupt_restore(&saved);
        report_error("cannot create the output %s: %s", shown.c_str(), strerror(failure));
        return false;
    }
    out->guard_slot = interrupt_track_file(out->temp_path);
    // When no slot is taken, the file is removed at once while signals are still blocked;
    // interrupt_track_file has reported why.
    if (out->guard_slot < 0) {
        close(out->fd);
        out->fd = -1;
        unlink(out->temp_path.c_str());
    }
    interrupt_restore(&saved);
    if (out->fd < 0) return false;
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(out->fd, 0666 & ~mask);
    return true;
}

bool output_commit(output_file* out) {
    const std::string shown = printable_path(out->final_path);
    // The data must reach the disk before the rename makes it visible under the final name.
    if (fsync(out->fd) != 0) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(errno));
        output_discard(out);
        return false;
    }
    int closed = close(out->fd);
    out->fd = -1;
    // Renamed and untracked as one: a signal meanwhile waits, then finds
    // the output whole and nothing of it to remove.
    sigset_t saved;
    interrupt_block(&saved);
    // A failed close also skips the rename, so an incompletely written file never takes the final
    // name.
    const bool renamed = closed == 0 && rename(out->temp_path.c_str(), out->final_path.c_str()) == 0;
    const int failure = errno;
    if (renamed) interrupt_untrack_file(out->guard_slot);
    interrupt_restore(&saved);
    if (!renamed) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(failure));
        output_discard(out);
        return false;
    }
    return true;
}

void output_discard(output_file* out) {
    if (out->fd >= 0) close(out->fd);
    out->fd = -1;
    unlink(out->temp_path.c_str());
    // After a failed commit the slot is still tracked, so untracking here follows the unlink.
    interrupt_untrack_file(out->guard_slot);
    out->guard_slot = -1;
}
