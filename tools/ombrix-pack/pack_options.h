// The packer's command line, parsed once into plain values, grouped by the
// step that reads them: each step is given its group, not the whole.
// Which option sets what is the option table's business (option_table.h).
#pragma once
#include <string>
#include <vector>

#include "ombrix-pack/kit_files.h"
#include "ombrix-pack/payload_writer.h"

// --add SOURCE=DEST: a file or a folder placed at DEST inside the archive.
struct added_source {
    std::string source;
    std::string destination;  // as given, '/' between components
};

// What goes into the archive (collect_entries.h).
struct pack_sources {
    std::string module;                    // the application DLL
    std::vector<std::string> directories;  // folders whose contents go to the archive root
    std::vector<added_source> additions;   // --add, in the order given
};

// What the run writes (run_outputs.h).
struct output_paths {
    std::string output;   // -o: the file to create
    std::string depfile;  // --depfile: the Makefile-style list of inputs to write; empty: none
};

// How the executable looks and unpacks (exe_builder.h); all as given,
// checked when the exe is planned.
struct exe_settings {
    std::string payload;        // --payload: wrap this payload instead of packing
    std::string company;        // empty: the product
    std::string product;        // empty: the internal name
    std::string app_version = "1.0.0.0";
    std::string internal_name;  // empty: the output's file name without .exe
    std::string icon;           // empty: the kit's ombrix.ico
    std::string manifest;       // empty: the kit's launcher.manifest
    std::string splash;         // --splash: the PNG shown while unpacking; empty: none
    std::string kit;            // empty: the kit beside the program (install_layout.h)
    std::string extract_to;     // --extract-to: the extraction folder's template; empty: the default
    bool cache = false;         // --cache: unpack once into a kept folder
    bool allow_shared_root = false;  // --allow-shared-root: --extract-to may start with a drive or UNC path
    launcher_kind kind = launcher_gui;
};

struct pack_options {
    pack_sources sources;
    output_paths outputs;
    payload_settings compression = {19, 1};
    exe_settings exe;
    bool payload_only = false;  // --payload-only: write the payload, no executable
    bool strict = false;        // --strict: a DLL imported from nowhere is an error
};

enum parse_outcome {
    parse_run,      // options are complete: go on packing
    parse_printed,  // --help or --version: printed to stdout, nothing else to do
    parse_error,    // reported on stderr already
};

// Reads argv into options; the thread default is the number of online
// processors (at least 1, at most what libzstd accepts).
parse_outcome parse_pack_options(int argc, char** argv, pack_options* options);
