// A whole run of the packer, from the command line to the exit status:
// ombrix-pack's main, and the tests' unchecked wrap over the same code.
#pragma once
#include "ombrix-pack/outputs/exe_builder.h"

// Installs the interrupt clean-up, parses argv and packs: the payload
// alone (--payload-only) or the executable, its wrapped payload taken as
// trust says (payload_unchecked needs --payload). Returns the exit status:
// 0, or 1 after an "error: ..." report.
int run_packer(int argc, char** argv, payload_trust trust);
