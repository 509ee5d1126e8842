// The room the runner exports for the packer (resources/runner_program.h):
// all zeros in the kit; in a packed payload, the program's name in the
// archive and its terminator.
#pragma once
#include "base/text16.h"
#include "resources/runner_program.h"

extern "C" __declspec(dllexport) const unit16 ombrix_runner_program[OMBRIX_RUNNER_PROGRAM_ROOM];
