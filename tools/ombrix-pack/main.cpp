// ombrix-pack: packs a Windows application module and its folders into the
// payload the launcher extracts, and by default links the launcher around
// it into the finished executable. Steps, each in its own file: parse the
// options, collect and check the entries, write the payload, build the exe.
#include <sys/stat.h>

#include <vector>

#include "ombrix-pack/collect_entries.h"
#include "ombrix-pack/exe_builder.h"
#include "ombrix-pack/interrupt_cleanup.h"
#include "ombrix-pack/missing_dlls.h"
#include "ombrix-pack/pack_options.h"
#include "ombrix-pack/payload_writer.h"
#include "ombrix-pack/progress.h"
#include "ombrix-pack/run_outputs.h"
#include "ombrix-pack/summary.h"

// Needs parsed options with --payload-only. Guarantees the payload at
// options.output (and the dependency file when asked for), or on failure
// no file there and none beside it.
static bool pack_payload(const pack_options& options, double started) {
    std::vector<pack_entry> entries;
    pack_inputs inputs;
    if (!collect_entries(options, &entries, &inputs) || !check_imported_dlls(entries, options.strict)) return false;
    run_outputs outputs;
    if (!open_run_outputs(options, inputs, &outputs)) return false;
    pack_summary summary = {options.output, 0, entries.size(), 0, 0, "", 0};
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    progress_start(summary.input_bytes);
    if (!write_payload(outputs.output.fd, entries, {options.level, options.threads})) {
        discard_run_outputs(&outputs);
        return false;
    }
    progress_end();
    struct stat info;
    summary.output_size = summary.payload_size = fstat(outputs.output.fd, &info) == 0 ? info.st_size : 0;
    if (!commit_run_outputs(options, inputs, &outputs)) return false;
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}

int main(int argc, char** argv) {
    const double started = monotonic_seconds();
    interrupt_cleanup_install();
    pack_options options;
    switch (parse_pack_options(argc, argv, &options)) {
        case parse_printed: return 0;
        case parse_error: return 1;
        case parse_run: break;
    }
    const bool done = options.payload_only ? pack_payload(options, started) : build_exe(options, started);
    return done ? 0 : 1;
}
