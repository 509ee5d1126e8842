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
    std::string module;                    // the application DLL
    std::vector<std::string> directories;  // folders whose contents go to the archive root
    std::vector<added_source> additions;   // --add, in the order given
    bool strict = false;                   // --strict: a DLL imported from nowhere is an error
};

// Needs the sources as parsed. Guarantees on success: the module first (named by
// its file name), then the files of every folder and every --add, in
// archive order whatever the order of the arguments; every name valid and
// no two clashing on Windows; every file readable when listed, and every
// file and folder read recorded in inputs. Fails, reported, on any refusal.
bool collect_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs);

// collect_entries, then the imports of every DLL collected checked
// (missing_dlls.h), as sources.strict says.
bool gather_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs);
