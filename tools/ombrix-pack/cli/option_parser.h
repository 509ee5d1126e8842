// The packer's command line read through the option table
// (option_table.h): options, their values and the inputs.
#pragma once
#include "ombrix-pack/cli/pack_options.h"

enum parse_outcome {
    parse_run,      // options are complete: go on packing
    parse_printed,  // --help or --version: printed to stdout, nothing else to do
    parse_error,    // reported on stderr already
};

// Reads argv into options; the thread default is the number of online
// processors (at least 1, at most what libzstd accepts).
parse_outcome parse_pack_options(int argc, char** argv, pack_options* options);
