/*
 * Drives one packer run: starts the clock, installs the interrupt clean-up, parses the command
 * line, then builds either the payload alone or the executable and turns the outcome into the exit
 * status.
 */
#include "ombrix-pack/cli/pack_run.h"

#include "ombrix-pack/cli/option_parser.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/interrupt_cleanup.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/outputs/payload_builder.h"

int run_packer(int argc, char** argv, payload_trust trust) {
    const double started = monotonic_seconds();
    interrupt_cleanup_install();
    prepare_terminal();
    pack_options options;
    // parse_printed means --help or --version has already printed its text, so the run exits 0
    // without packing.
    switch (parse_pack_options(argc, argv, &options)) {
        case parse_printed: return 0;
        case parse_error: return 1;
        case parse_run: break;
    }
    // An unchecked wrap needs --payload FILE and an executable to put it in.
    if (trust == payload_unchecked && (options.payload_only || options.exe.payload.empty())) {
        report_error("an unchecked wrap writes an executable around --payload FILE");
        return 1;
    }
    const bool done = options.payload_only
                          ? build_payload(options.sources, options.compression, options.outputs, started)
                          : build_exe(options.exe, options.sources, options.compression, options.outputs, trust,
                                      started);
    return done ? 0 : 1;
}
