// Archive entry names: relative paths of files below the extraction
// directory, components separated by a backslash.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// The entry name buffer holds 1023 units and the terminator.
enum { entry_name_capacity = 1024 };

// True when the length units at name form a name that stays inside the
// extraction directory and that Windows can create as a file: not empty, at
// most 1023 units, no leading or trailing backslash, no empty, "." or ".."
// component, no character below 0x20 nor any of < > : " / | ? *, no
// component ending in a dot or a blank, and no component that is a device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool entry_name_is_valid(const unit16* name, size_t length);
