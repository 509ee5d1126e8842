#include "ombrix-pack/host/install_layout.h"

#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/host_system.h"

std::string installed_kit_dir() {
    const std::string bin = path_folder(own_program_path());
    if (bin == ".") return std::string();
    // The kit's place below the install prefix; the program is in <prefix>/bin.
    const std::string kit = join_path(join_path(join_path(path_folder(bin), "share"), "ombrix-onefile"), "kit");
    file_facts facts;
    if (!path_facts(kit, &facts) || facts.kind != file_directory) return std::string();
    return kit;
}
