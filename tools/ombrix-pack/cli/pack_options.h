// The packer's command line, parsed once into plain values, grouped by the
// step that reads them: each step is given its groups, not the whole, and
// each group is declared beside the step that reads it. Which option sets
// what is the option table's business (option_table.h).
#pragma once
#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/outputs/exe_builder.h"
#include "ombrix-pack/outputs/run_outputs.h"

struct pack_options {
    pack_sources sources;  // what goes into the archive (inputs/collect_entries.h)
    output_paths outputs;  // what the run writes (outputs/run_outputs.h)
    payload_settings compression = {19, 1};  // how it is compressed (archive/payload_writer.h)
    exe_settings exe;           // how the executable looks and unpacks (outputs/exe_builder.h)
    bool payload_only = false;  // --payload-only: write the payload, no executable
};
