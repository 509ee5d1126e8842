/*
 * Joins the runner's own folder with the program name that the packer wrote into the exported
 * room.
 */
#include "runner/program_path.h"

#include "paths/path_join.h"
#include "runner/program_room.h"

bool locate_program(const unit16* module_path, unit16* path) {
    size_t length = 0;
    while (length < OMBRIX_RUNNER_PROGRAM_ROOM && ombrix_runner_program[length] != 0) ++length;
    // A room with no terminator in any of its units counts as holding no name.
    if (length == 0 || length == OMBRIX_RUNNER_PROGRAM_ROOM) return false;
    unit16 folder[path_capacity];
    copy_bounded(folder, module_path, path_capacity);
    if (unit16* last = find_last_unit(folder, '\\')) *last = 0;
    join_path(path, folder, ombrix_runner_program);
    return true;
}
