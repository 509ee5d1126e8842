// The finished executable: the payload and the image's constants written
// into the kit's stub image, with the version record, icon and manifest as
// its resources (image/image_writer.h). No tool runs.
#pragma once
#include <string>

#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/image/kit_files.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/outputs/run_outputs.h"

// How the executable looks and unpacks; all as given, checked when the exe
// is planned.
struct exe_settings {
    std::string payload;        // --payload: wrap this payload instead of packing
    std::string company;        // empty: the product
    std::string product;        // empty: the internal name
    std::string app_version = "1.0.0.0";
    std::string internal_name;  // empty: the output's file name without .exe
    std::string icon;           // empty: the kit's ombrix.ico
    std::string manifest;       // empty: the kit's launcher.manifest
    std::string splash;         // --splash: the PNG shown while unpacking; empty: none
    std::string kit;            // empty: the kit beside the program (host/install_layout.h)
    std::string extract_to;     // --extract-to: the extraction folder's template; empty: the default
    bool cache = false;         // --cache: unpack once into a kept folder
    bool allow_shared_root = false;  // --allow-shared-root: --extract-to may start with a drive or UNC path
    launcher_kind kind = launcher_gui;
};

// How a wrapped payload is taken: checked entry by entry as the launcher
// walks it, or as it is. Only a test driver wraps unchecked, to make the
// executables a damaged download or a foreign file would give.
enum payload_trust { payload_checked, payload_unchecked };

// Needs the settings as parsed (exe.payload set when trust is
// payload_unchecked; sources then empty) and the time the run started
// (monotonic_seconds).
// Checks everything it can before compressing (texts, template, kit,
// icon, entries, imported DLLs, that no output is an input, that the
// outputs can be created), then writes the payload straight into the
// temporary output and the image around it, and leaves at
// outputs.output the whole executable (and the dependency file when
// asked for), or on failure nothing there. Fails, reported.
bool build_exe(const exe_settings& exe, const pack_sources& sources, const payload_settings& compression,
               const output_paths& outputs, payload_trust trust, double started);
