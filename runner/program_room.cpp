#include "runner/program_room.h"

// Defined alone in its file: a reader that saw this zero initializer could
// take the room for empty and never read what the packer wrote. Being
// const and initialized, it lies in the file's read-only data, where the
// packer finds its bytes.
extern "C" __declspec(dllexport) const unit16 ombrix_runner_program[OMBRIX_RUNNER_PROGRAM_ROOM] = {};
