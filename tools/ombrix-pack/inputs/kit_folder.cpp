/*
 * Picks the kit folder: the --kit value when given, else the installed kit's folder, failing with
 * a hint when that is empty too.
 */
#include "ombrix-pack/inputs/kit_folder.h"

#include "ombrix-pack/host/install_layout.h"
#include "ombrix-pack/host/report.h"

bool locate_kit(const std::string& given, std::string* kit) {
    *kit = given.empty() ? installed_kit_dir() : given;
    if (!kit->empty()) return true;
    report_error("no kit folder: pass --kit DIR (ombrix-pack finds its own kit in %s beside its folder, where an "
                 "install and the build tree put it)",
                 kit_beside_program().c_str());
    return false;
}
