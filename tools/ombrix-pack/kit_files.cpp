/*
 * Names the kit's fixed files and maps each launcher kind to its name and stub file;
 * launcher_console maps to console.stub.
 */
#include "ombrix-pack/kit_files.h"

const char kit_manifest_file[] = "launcher.manifest";
const char kit_default_icon_file[] = "ombrix.ico";

const char* launcher_kind_name(launcher_kind kind) {
    switch (kind) {
        case launcher_gui: return "gui";
        case launcher_console: return "console";
        case launcher_splash: return "splash";
    }
    return "gui";
}

std::string stub_file_name(launcher_kind kind) { return std::string(launcher_kind_name(kind)) + ".stub"; }
