// What the kit holds for the packer: one stub image per launcher kind
// (linked by the project's build from resources/launcher.link), the
// manifest every image carries and the default icon.
#pragma once
#include <string>

// The launcher kinds the kit has a stub of. A kind's stub is
// "<name>.stub", linked with the recipe's "<name>-link-flag" settings.
enum launcher_kind { launcher_gui, launcher_console };

const char* launcher_kind_name(launcher_kind kind);
std::string stub_file_name(launcher_kind kind);

extern const char kit_manifest_file[];
extern const char kit_default_icon_file[];
