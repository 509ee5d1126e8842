// The packer's command line, parsed once into plain values so that every
// later step (entry collection, payload writing, exe building) reads the
// same settings.
#pragma once
#include <string>
#include <vector>

// --add SOURCE=DEST: a file or a folder placed at DEST inside the archive.
struct added_source {
    std::string source;
    std::string destination;  // as given, '/' between components
};

struct pack_options {
    std::string output;                    // -o: the file to create
    std::string module;                    // the application DLL
    std::vector<std::string> directories;  // folders whose contents go to the archive root
    std::vector<added_source> additions;   // --add, in the order given
    bool payload_only = false;
    bool strict = false;   // --strict: a DLL imported from nowhere is an error
    std::string depfile;   // --depfile: the Makefile-style list of inputs to write
    int level = 19;
    int threads = 1;
    // Building an exe only (all as given; checked when the exe is built).
    std::string payload;        // --payload(-unchecked): wrap this payload instead of packing
    bool payload_unchecked = false;  // --payload-unchecked: wrap it without the entry-by-entry check
    std::string company;        // empty: the product
    std::string product;        // empty: the internal name
    std::string app_version = "1.0.0.0";
    std::string internal_name;  // empty: the output's file name without .exe
    std::string icon;           // empty: the kit's ombrix.ico
    std::string kit;            // empty: the kit directory compiled in
    std::string keep_work;      // --keep-work: build in this new folder and keep it
    std::string toolchain_prefix;  // --toolchain-prefix, else OMBRIX_TOOLCHAIN_PREFIX; empty: the kit's tools
    std::string extract_to;     // --extract-to: the extraction folder's template; empty: the default
    bool cache = false;         // --cache: unpack once into a kept folder
};

enum parse_outcome {
    parse_run,      // options are complete: go on packing
    parse_printed,  // --help or --version: printed to stdout, nothing else to do
    parse_error,    // reported on stderr already
};

// Reads argv into options; the thread default is the number of online
// processors (at least 1, at most what libzstd accepts).
parse_outcome parse_pack_options(int argc, char** argv, pack_options* options);

// The --help text.
const char* pack_usage();
