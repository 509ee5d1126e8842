/*
 * Records the files a run reads and checks that outputs do not collide with them.
 * record_input_file opens each input, confirms it is a regular file and stores its identity in
 * pack_inputs. check_not_an_input then compares an output path by identity against those inputs
 * and against the packer's own files. same_file compares two paths by identity, or by resolved
 * folder and name when neither exists yet.
 */
#include "ombrix-pack/inputs/pack_inputs.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/install_layout.h"
#include "ombrix-pack/host/report.h"

bool record_input_file(const std::string& path, const char* what, pack_inputs* inputs) {
    const std::string shown = printable_path(path);
    // Opened without blocking: a fifo must not hang the run.
    const int fd = open_for_reading(path);
    file_facts facts;
    // Type and identity come from the opened descriptor, so they are those of the file actually
    // opened.
    if (fd < 0 || !open_file_facts(fd, &facts)) {
        report_error("cannot read %s %s: %s", what, shown.c_str(), strerror(errno));
        close_file(fd);
        return false;
    }
    close_file(fd);
    if (facts.kind != file_regular) {
        report_error("%s %s is not a regular file", what, shown.c_str());
        return false;
    }
    inputs->files.push_back({path, facts.identity});
    return true;
}

// The packer's program, then every file of the kit in use and of the
// installed kit.
static std::vector<std::string> tool_files(const std::string& kit) {
    std::vector<std::string> files = {own_program_path()};
    // A folder that is empty or cannot be listed is skipped; when the kit in use is the installed
    // one, its files appear twice, which only repeats the comparison.
    for (const std::string& folder : {kit, installed_kit_dir()}) {
        std::vector<std::string> names;
        if (folder.empty() || !list_folder(folder, &names)) continue;
        for (const std::string& name : names) files.push_back(join_path(folder, name));
    }
    return files;
}

bool check_not_an_input(const std::string& path, const char* role, const pack_inputs& inputs) {
    file_facts facts;
    // A path that does not exist yet cannot be any input, so it passes.
    if (!path_facts(path, &facts)) return true;
    for (const input_file& input : inputs.files) {
        if (same_identity(input.identity, facts.identity)) {
            report_error("%s %s is also an input (%s)", role, printable_path(path).c_str(),
                         printable_path(input.path).c_str());
            return false;
        }
    }
    // The tool files are listed and examined again on each call rather than recorded.
    for (const std::string& file : tool_files(inputs.kit)) {
        file_facts tool;
        if (!file.empty() && path_facts(file, &tool) && same_identity(tool.identity, facts.identity)) {
            report_error("%s %s is the packer's own file %s, which it never writes over", role,
                         printable_path(path).c_str(), printable_path(file).c_str());
            return false;
        }
    }
    return true;
}

// The folder resolved, then the name: "a/../b/x" and "b/x" meet.
static bool resolved_location(const std::string& path, std::string* location) {
    std::string folder;
    // Only the folder must exist; the leaf is joined unresolved, since it may not exist yet.
    if (!real_path(path_folder(path), &folder)) return false;
    *location = join_path(folder, path_leaf(path));
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    file_facts facts_a, facts_b;
    const bool a_exists = path_facts(a, &facts_a), b_exists = path_facts(b, &facts_b);
    // When both exist, identity decides. When only one does, they differ. When neither does, the
    // resolved locations are compared, and a folder that cannot be resolved makes them differ.
    if (a_exists && b_exists) return same_identity(facts_a.identity, facts_b.identity);
    if (a_exists != b_exists) return false;
    std::string location_a, location_b;
    return resolved_location(a, &location_a) && resolved_location(b, &location_b) && location_a == location_b;
}
