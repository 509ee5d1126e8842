// Where ombrix-pack finds its kit: relative to the program itself, never
// through a path compiled into it, so that an installed prefix can be
// moved anywhere. An install and the build tree both put the kit there.
#pragma once
#include <string>

// <prefix>/share/ombrix-onefile/kit for <prefix>/bin/ombrix-pack, when that
// folder exists; otherwise empty.
std::string installed_kit_dir();

// "../share/ombrix-onefile/kit" with the system's separators: where the kit
// is looked for, as messages name it.
std::string kit_beside_program();
