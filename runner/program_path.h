// Where the program the runner starts lies: beside the runner, at the top
// of the extraction folder, under the name the packer wrote into the
// runner's room (runner/program_room.h).
#pragma once
#include "base/text16.h"

// Fills path (path_capacity units) with the program's full path: the
// folder of module_path (the runner's own file) and the name in the room.
// False when the room holds no name, or none terminated: a payload this
// packer did not make.
bool locate_program(const unit16* module_path, unit16* path);
