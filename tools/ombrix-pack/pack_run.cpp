/*
 * Entry point of the packer. run_packer installs interrupt cleanup, prepares the terminal and
 * parses the options, then either writes a bare payload here or hands off to build_exe. The
 * payload path collects the entries and checks imported DLLs, opens the outputs, compresses with
 * progress, and then commits. It prints a summary of sizes and elapsed time; any failure makes the
 * exit status 1.
 */
#include "ombrix-pack/pack_run.h"

#include <vector>

#include "ombrix-pack/collect_entries.h"
#include "ombrix-pack/host_files.h"
#include "ombrix-pack/host_system.h"
#include "ombrix-pack/interrupt_cleanup.h"
#include "ombrix-pack/missing_dlls.h"
#include "ombrix-pack/pack_options.h"
#include "ombrix-pack/payload_writer.h"
#include "ombrix-pack/progress.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/run_outputs.h"
#include "ombrix-pack/summary.h"

namespace {

// Needs parsed options with --payload-only. Guarantees the payload at
// options.outputs.output (and the dependency file when asked for), or on
// failure no file there and none beside it.
bool pack_payload(const pack_options& options, double started) {
    std::vector<pack_entry> entries;
    pack_inputs inputs;
    if (!collect_entries(options.sources, &entries, &inputs) || !check_imported_dlls(entries, options.strict))
        return false;
    run_outputs outputs;
    if (!open_run_outputs(options.outputs, inputs, &outputs)) return false;
    pack_summary summary = {options.outputs.output, 0, entries.size(), 0, 0, "", 0};
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    progress_start(summary.input_bytes);
    // On a failed write the outputs are discarded, so no partial payload or dependency file is
    // left behind.
    if (write_payload(outputs.output.fd, entries, options.compression, 0) != payload_written) {
        discard_run_outputs(&outputs);
        return false;
    }
    progress_end();
    file_facts facts;
    // The payload size is read back from the written descriptor before commit. If that query fails
    // the summary shows 0, and the run still succeeds.
    summary.output_size = summary.payload_size = open_file_facts(outputs.output.fd, &facts) ? facts.size : 0;
    if (!commit_run_outputs(options.outputs, inputs, &outputs)) return false;
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}

}  // namespace

int run_packer(int argc, char** argv, payload_trust trust) {
    // Taken before parsing, so the printed seconds cover the whole run, checks included.
    const double started = monotonic_seconds();
    interrupt_cleanup_install();
    prepare_terminal();
    pack_options options;
    switch (parse_pack_options(argc, argv, &options)) {
        case parse_printed: return 0;
        case parse_error: return 1;
        case parse_run: break;
    }
    // An unchecked-trust run may only wrap an existing payload into an executable, so it refuses
    // --payload-only and a missing --payload path.
    if (trust == payload_unchecked && (options.payload_only || options.exe.payload.empty())) {
        report_error("an unchecked wrap writes an executable around --payload FILE");
        return 1;
    }
    const bool done = options.payload_only ? pack_payload(options, started) : build_exe(options, trust, started);
    return done ? 0 : 1;
}
