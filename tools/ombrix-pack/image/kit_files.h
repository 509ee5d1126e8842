// What the kit holds for the packer: one stub image per launcher kind
// (resources/launcher_kinds.h, linked by the project's build from
// resources/launcher.link), the manifest every image carries and the
// default icon.
#pragma once
#include <string>

#include "resources/launcher_kinds.h"

// "<name>.stub": the kind's stub, linked with the recipe's
// "<name>-link-flag" settings.
std::string stub_file_name(launcher_kind kind);

extern const char kit_manifest_file[];
extern const char kit_default_icon_file[];
