// The payload's first entry when it packs an ordinary program: the kit's
// runner (resources/runner_program.h), with the program's name written into
// the room it exports, so that it starts that program.
#pragma once
#include <string>

#include "ombrix-pack/inputs/pack_entry.h"
#include "ombrix-pack/inputs/pack_inputs.h"

// Needs the kit folder and the program's name in the archive. Fills entry
// with the runner's bytes, the name written in (and the image's checksum
// made right again), named OMBRIX_RUNNER_FILE at the archive's top, and
// records the kit's runner as an input. Fails, reported, when the runner
// can't be read, or is not one this packer writes into: no room exported
// under its name, a room that is not all zeros, or a name too long for it.
bool make_runner_entry(const std::string& kit, const std::u16string& program_name, pack_entry* entry,
                       pack_inputs* inputs);
