/*
 * Makes the output appear whole. output_open creates a tracked temporary file in the output's own
 * folder, the caller writes through fd, and output_commit flushes, closes and renames it over the
 * output, or output_discard removes it. Creating and ending the temporary file run under
 * interrupt_hold, so an interruption never finds it untracked.
 */
#include "ombrix-pack/host/output_file.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/interrupt_cleanup.h"
#include "ombrix-pack/host/report.h"

bool output_open(const std::string& final_path, output_file* out) {
    const std::string shown = printable_path(final_path);
    file_facts facts;
    // A path that does not exist yet is no error here; only a directory is refused.
    if (path_facts(final_path, &facts) && facts.kind == file_directory) {
        report_error("output %s is a directory", shown.c_str());
        return false;
    }
    out->final_path = final_path;
    out->temp_path = join_path(path_folder(final_path), ".ombrix-pack-XXXXXX");
    interrupt_hold();
    out->fd = create_unique_file(&out->temp_path);
    if (out->fd < 0) {
        // Saved before interrupt_release and the report can change errno.
        const int failure = errno;
        interrupt_release();
        report_error("cannot create the output %s: %s", shown.c_str(), strerror(failure));
        return false;
    }
    out->guard_slot = interrupt_track_file(out->temp_path);
    // interrupt_track_file has already reported; the untracked file is removed before the hold
    // ends.
    if (out->guard_slot < 0) {
        close_file(out->fd);
        out->fd = -1;
        remove_file(out->temp_path);
    }
    interrupt_release();
    return out->fd >= 0;
}

bool output_commit(output_file* out) {
    const std::string shown = printable_path(out->final_path);
    if (!flush_file(out->fd)) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(errno));
        output_discard(out);
        return false;
    }
    close_file(out->fd);
    out->fd = -1;
    // Renamed and untracked as one: an interruption meanwhile waits, then
    // finds the output whole and nothing of it to remove.
    interrupt_hold();
    const bool renamed = replace_file(out->temp_path, out->final_path);
    const int failure = errno;
    // On a failed rename the file stays tracked until output_discard removes it.
    if (renamed) interrupt_untrack_file(out->guard_slot);
    interrupt_release();
    if (!renamed) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(failure));
        output_discard(out);
        return false;
    }
    return true;
}

// A descriptor or slot already -1 is passed over, and a failed removal goes unreported.
void output_discard(output_file* out) {
    close_file(out->fd);
    out->fd = -1;
    remove_file(out->temp_path);
    interrupt_untrack_file(out->guard_slot);
    out->guard_slot = -1;
}
