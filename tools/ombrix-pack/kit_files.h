// What the kit holds for the packer: one stub image per launcher kind
// (linked by the project's build from resources/launcher.link), the
// manifest every image carries and the default icon.
#pragma once
#include <string>

// The launcher kinds the kit has a stub of. A kind's stub is
// "<name>.stub", linked with the recipe's "<name>-link-flag" settings.
// The splash launcher is the GUI launcher with the splash window
// (--splash): a stub of its own, so that the others carry neither its code
// nor its imports.
enum launcher_kind { launcher_gui, launcher_console, launcher_splash };

const char* launcher_kind_name(launcher_kind kind);
std::string stub_file_name(launcher_kind kind);

extern const char kit_manifest_file[];
extern const char kit_default_icon_file[];
