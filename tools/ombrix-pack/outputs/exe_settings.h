// How the executable looks and unpacks, as the options give it: read when
// the exe is planned (outputs/exe_plan.h) and built (outputs/exe_builder.h).
// Where an option is not given, a program packed as it is gives its own
// (image/program_look.h), and the kit the rest.
#pragma once
#include <string>

#include "resources/launcher_kinds.h"

struct exe_settings {
    std::string payload;        // --payload: wrap this payload instead of packing
    std::string company;        // empty: the program's, or the product
    std::string product;        // empty: the program's, or the internal name
    std::string app_version;    // empty: the program's, or 1.0.0.0
    std::string internal_name;  // empty: the program's, or the output's file name without .exe
    std::string icon;           // empty: the program's, or the kit's ombrix.ico
    std::string manifest;       // empty: the program's, or the kit's launcher.manifest
    std::string splash;         // --splash: the PNG shown while unpacking; empty: none
    std::string extract_to;     // --extract-to: the extraction folder's template; empty: the default
    bool cache = false;         // --cache: unpack once into a kept folder
    bool allow_shared_root = false;  // --allow-shared-root: --extract-to may start with a drive or UNC path
    launcher_kind kind = launcher_gui;  // --console: launcher_console; otherwise the program's, or GUI
};
