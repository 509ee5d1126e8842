/*
 * Opens, commits or discards the temporary output and dependency file of a run. Opening must come
 * after every input is recorded, and committing must come after the output is written whole. The
 * dependency file is committed first, so if its rule cannot be made or written, the output already
 * at the path stays as it was.
 */
#include "ombrix-pack/outputs/run_outputs.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/inputs/depfile.h"

bool open_run_outputs(const output_paths& paths, const pack_inputs& inputs, run_outputs* outputs) {
    // These checks come before anything is created, so a refusal leaves no temporary file behind.
    if (!check_not_an_input(paths.output, "output", inputs)) return false;
    if (!paths.depfile.empty()) {
        if (!check_not_an_input(paths.depfile, "--depfile", inputs)) return false;
        // same_file also matches two spellings of a path that does not exist yet, such as
        // "a/../b/x" and "b/x".
        if (same_file(paths.depfile, paths.output)) {
            report_error("--depfile %s is the output %s", printable_path(paths.depfile).c_str(),
                         printable_path(paths.output).c_str());
            return false;
        }
    }
    if (!output_open(paths.output, &outputs->output)) return false;
    // The output's temporary already exists here and has to be removed if the dependency file
    // cannot be opened.
    if (!paths.depfile.empty() && !output_open(paths.depfile, &outputs->depfile)) {
        output_discard(&outputs->output);
        return false;
    }
    return true;
}

bool commit_run_outputs(const output_paths& paths, const pack_inputs& inputs, run_outputs* outputs) {
    // An fd of -1 means no --depfile was given.
    if (outputs->depfile.fd >= 0) {
        std::string rule, why;
        if (!depfile_rule(paths.output, inputs, &rule, &why)) {
            report_error("cannot write --depfile %s: %s", printable_path(paths.depfile).c_str(), why.c_str());
            discard_run_outputs(outputs);
            return false;
        }
        if (!write_all(outputs->depfile.fd, rule.data(), rule.size())) {
            report_error("cannot write --depfile %s: %s", printable_path(paths.depfile).c_str(), strerror(errno));
            discard_run_outputs(outputs);
            return false;
        }
        // Only the output's temporary is discarded here, before the output is renamed.
        if (!output_commit(&outputs->depfile)) {
            output_discard(&outputs->output);
            return false;
        }
    }
    // The output is renamed into place last.
    return output_commit(&outputs->output);
}

void discard_run_outputs(run_outputs* outputs) {
    output_discard(&outputs->depfile);
    output_discard(&outputs->output);
}
