/*
 * Packs the sources into a payload file of its own. It gathers the entries, which also records
 * every input, then opens the output and the dependency file as temporaries, streams the
 * compressed archive into the output, commits both files and prints a summary. Opening comes after
 * gathering, so the outputs are checked against the full list of inputs.
 */
#include "ombrix-pack/outputs/payload_builder.h"

#include <vector>

#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/progress.h"
#include "ombrix-pack/host/summary.h"

bool build_payload(const pack_sources& sources, const payload_settings& compression, const output_paths& paths,
                   double started) {
    std::vector<pack_entry> entries;
    pack_inputs inputs;
    if (!gather_entries(sources, &entries, &inputs)) return false;
    run_outputs outputs;
    if (!open_run_outputs(paths, inputs, &outputs)) return false;
    pack_summary summary = {paths.output, 0, entries.size(), 0, 0, "", "", 0};
    // The total of the entry sizes is what the progress display counts toward.
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    progress_start(summary.input_bytes);
    // On failure both temporaries are removed, so nothing is left at the output path.
    if (write_payload(outputs.output.fd, entries, compression, 0) != payload_written) {
        discard_run_outputs(&outputs);
        return false;
    }
    progress_end();
    file_facts facts;
    // The payload is the whole output, so both sizes are the file's size, or 0 if its facts cannot
    // be read.
    summary.output_size = summary.payload_size = open_file_facts(outputs.output.fd, &facts) ? facts.size : 0;
    // On failure, commit_run_outputs has already reported the error and removed the temporaries.
    if (!commit_run_outputs(paths, inputs, &outputs)) return false;
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}
