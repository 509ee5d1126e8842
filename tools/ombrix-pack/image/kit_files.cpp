/*
 * Names the kit's files: the manifest, the default icon, and each launcher kind's stub, the kind's
 * name plus ".stub".
 */
#include "ombrix-pack/image/kit_files.h"

const char kit_manifest_file[] = "launcher.manifest";
const char kit_default_icon_file[] = "ombrix.ico";

std::string stub_file_name(launcher_kind kind) { return std::string(launcher_kind_name(kind)) + ".stub"; }
