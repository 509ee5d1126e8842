// The files a run writes: the output and, when asked for, the dependency
// file. Both are created before anything is compressed (so an unwritable
// folder is found at once) and appear whole at the end, or not at all.
#pragma once
#include <string>

#include "ombrix-pack/host/output_file.h"
#include "ombrix-pack/inputs/pack_inputs.h"

// Where a run writes.
struct output_paths {
    std::string output;   // -o: the file to create
    std::string depfile;  // --depfile: the Makefile-style list of inputs to write; empty: none
};

struct run_outputs {
    output_file output;
    output_file depfile;  // fd -1 unless --depfile was given
};

// Needs every input recorded. Fails, reported, when the output or the
// dependency file is one of the inputs, when the two are the same file, or
// when either cannot be created; nothing is left then.
bool open_run_outputs(const output_paths& paths, const pack_inputs& inputs, run_outputs* outputs);

// Needs the output written whole to outputs->output (its fd open). Writes
// the dependency rule, then renames the dependency file and the output into
// place. Fails, reported, leaving neither temporary file and the output as
// it was.
bool commit_run_outputs(const output_paths& paths, const pack_inputs& inputs, run_outputs* outputs);

// Removes both temporary files.
void discard_run_outputs(run_outputs* outputs);
