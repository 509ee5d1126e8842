/*
 * Finds the kit from the running program's own path: two folders up from it, then
 * share/ombrix-onefile/kit, accepted only if that is a directory.
 */
#include "ombrix-pack/host/install_layout.h"

#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/host_system.h"

namespace {

// The kit's place below the install prefix; the program is in <prefix>/bin.
std::string kit_below_prefix() { return join_path(join_path("share", "ombrix-onefile"), "kit"); }

}  // namespace

std::string kit_beside_program() { return join_path("..", kit_below_prefix()); }

std::string installed_kit_dir() {
    const std::string bin = path_folder(own_program_path());
    // An unknown program path is empty, and its folder is ".", so no kit is looked for.
    if (bin == ".") return std::string();
    const std::string kit = join_path(path_folder(bin), kit_below_prefix());
    file_facts facts;
    if (!path_facts(kit, &facts) || facts.kind != file_directory) return std::string();
    return kit;
}
