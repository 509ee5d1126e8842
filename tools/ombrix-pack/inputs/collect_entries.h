// Everything the archive will hold, checked and in archive order, before a
// single output byte is written.
#pragma once
#include <string>
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"
#include "ombrix-pack/inputs/pack_inputs.h"

// --add SOURCE=DEST: a file or a folder placed at DEST inside the archive.
struct added_source {
    std::string source;
    std::string destination;  // as given, '/' between components
};

// What goes into the archive, and how strictly its DLLs are checked.
struct pack_sources {
    std::string module;                    // the application DLL, or a program packed as it is
    std::vector<std::string> directories;  // folders whose contents go to the archive root
    std::vector<added_source> additions;   // --add, in the order given
    bool strict = false;                   // --strict: a DLL imported from nowhere is an error
    std::string kit;                       // --kit; empty: the kit installed beside the packer
};

// Needs the sources as parsed. Guarantees on success: the module first (named by
// its file name), then the files of every folder and every --add, in
// archive order whatever the order of the arguments; where the first input
// is a program (inputs/program_check.h), the kit's runner first instead
// (inputs/runner_entry.h) and the program among the others, at the top
// under its file name. A file reached twice under one name (a module in a
// folder that is packed too) is packed once; every name valid and no two
// clashing on Windows; every file readable when listed, and every file and
// folder read recorded in inputs. Fails, reported, on any refusal.
bool collect_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs);

// collect_entries, then the imports of every DLL collected and of the
// program checked (missing_dlls.h), as sources.strict says.
bool gather_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs);
