// Archive entry names: relative paths of files below the extraction
// directory, components separated by a backslash.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// The entry name buffer holds 1023 units and the terminator.
enum { entry_name_capacity = 1024 };

// Windows takes at most this many UTF-16 units in one name of a path. An
// archive's names come from file systems with the same limit; the packer
// holds the folder names an extraction template makes up to it.
enum { longest_name_units = 255 };

// True when the length units at name form a name that stays inside the
// extraction directory and that Windows can create as a file: not empty, at
// most 1023 units, no leading or trailing backslash, no empty, "." or ".."
// component, no character below 0x20 nor any of < > : " / | ? *, no
// component ending in a dot or a blank, and no component that is a device
// name (see below).
bool entry_name_is_valid(const unit16* name, size_t length);

// True when Windows would open the component (one name, no backslash) as a
// device: its part before the first dot, blanks and dots ending that part
// dropped, is CON, PRN, AUX, NUL, COM or LPT followed by one of 0-9, ¹, ²
// or ³, in any case ("nul.txt", "CON .txt", "com1 . .log", "LPT²").
bool entry_component_is_device_name(const unit16* component, size_t length);
