// Where an installed ombrix-pack finds its kit: relative to the program
// itself, never through a path compiled into it, so an installed prefix can
// be moved anywhere.
#pragma once
#include <string>

// The kit folder of the install this program belongs to,
// <prefix>/share/ombrix-onefile/kit for <prefix>/bin/ombrix-pack, when it
// holds a link recipe; otherwise empty (a program run from its build tree,
// which is given --kit).
std::string installed_kit_dir();
