/*
 * Collects every regular file below a folder, each with its path components, size and identity,
 * and records every directory it reads. walk_folder trims trailing separators, checks that the
 * root is a directory and resolves its real path. It then hands a shared walk_state to
 * walk_directory, which recurses, following links through follow_link. The stack of open directory
 * identities catches links that lead back up, and the resolved root confines link targets. The
 * first failure is reported and ends the whole walk with false.
 */
#include "ombrix-pack/inputs/folder_walk.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/report.h"

namespace {

// Shared by every level of the recursion; files and folders point at the caller's vectors.
struct walk_state {
    std::string root_real;                  // the folder with every link resolved
    // Pushed on entering a directory and popped on leaving it. On failure it is left as it is,
    // since the whole walk then stops.
    std::vector<file_identity> open_dirs;   // the directories being walked, outermost first
    std::vector<walked_file>* files;
    std::vector<std::string>* folders;
};

std::string shown(const std::string& path) { return printable_path(path); }

// A plain prefix test would take "/data/apple/x" as inside "/data/app", so the byte after the
// prefix must be a separator: real[9] is 'l' there, but '/' in "/data/app/x". A root already
// ending in a separator, such as "/", needs only the prefix.
bool is_inside(const walk_state& state, const std::string& real) {
    const std::string& root = state.root_real;
    if (real == root) return true;
    if (is_path_separator(root.back())) return real.compare(0, root.size(), root) == 0;
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
           is_path_separator(real[root.size()]);
}

// Only directories on the current descent count, so a link to a directory elsewhere inside the
// folder is walked again under its own path rather than refused.
bool is_being_walked(const walk_state& state, const file_identity& identity) {
    for (const file_identity& id : state.open_dirs) {
        if (same_identity(id, identity)) return true;
    }
    return false;
}

// Lists the names in a directory before the caller descends, so deep trees
// do not pile up open searches.
bool list_directory(const std::string& path, std::vector<std::string>* names) {
    if (list_folder(path, names)) return true;
    report_error("cannot read directory %s: %s", shown(path).c_str(), strerror(errno));
    return false;
}

// The type and size come from the opened descriptor, so they describe the file actually opened
// even if the path changed after the caller's check.
bool add_file(walk_state* state, const std::string& path, const std::vector<std::string>& components) {
    // Opened without blocking: a fifo swapped in after the type check must
    // not hang us.
    const int fd = open_for_reading(path);
    file_facts facts;
    if (fd < 0 || !open_file_facts(fd, &facts)) {
        report_error("cannot read %s: %s", shown(path).c_str(), strerror(errno));
        close_file(fd);
        return false;
    }
    close_file(fd);
    if (facts.kind != file_regular) {
        report_error("%s is not a regular file", shown(path).c_str());
        return false;
    }
    // components at this point holds the directories below the folder followed by this file's
    // name, pushed by walk_directory.
    state->files->push_back({components, path, facts.size, facts.identity});
    return true;
}

// A link must stay inside the folder and not lead back to a directory
// being walked; *facts are then those of what it leads to.
bool follow_link(const walk_state& state, const std::string& child, file_facts* facts) {
    // real_path resolves the whole chain of links, so the containment test sees the final target,
    // not an intermediate link.
    std::string target;
    if (!real_path(child, &target)) {
        report_error("symbolic link %s leads nowhere: %s", shown(child).c_str(), strerror(errno));
        return false;
    }
    if (!is_inside(state, target)) {
        report_error("symbolic link %s leads out of the folder, to %s", shown(child).c_str(), shown(target).c_str());
        return false;
    }
    // path_facts follows the link, replacing the link's own facts with its target's, so the caller
    // dispatches on what the link leads to.
    if (!path_facts(child, facts)) {
        report_error("cannot read %s: %s", shown(child).c_str(), strerror(errno));
        return false;
    }
    if (facts->kind == file_directory && is_being_walked(state, facts->identity)) {
        report_error("symbolic link %s forms a loop: it leads back to %s, which contains it", shown(child).c_str(),
                     shown(target).c_str());
        return false;
    }
    return true;
}

bool walk_directory(walk_state* state, const std::string& path, const file_identity& identity,
                    std::vector<std::string>* components) {
    // Names are read in full before any child is visited, so no directory stays open while deeper
    // ones are walked.
    std::vector<std::string> names;
    if (!list_directory(path, &names)) return false;
    state->folders->push_back(path);
    state->open_dirs.push_back(identity);
    for (const std::string& name : names) {
        const std::string child = join_path(path, name);
        file_facts facts;
        // link_facts does not follow links, so a link shows up as one here and is checked before
        // it is followed.
        if (!link_facts(child, &facts)) {
            report_error("cannot read %s: %s", shown(child).c_str(), strerror(errno));
            return false;
        }
        if (facts.kind == file_link && !follow_link(*state, child, &facts)) return false;
        // Pushed before the child is handled and popped after, so components always mirrors the
        // path from the folder down to the current entry.
        components->push_back(name);
        bool added;
        if (facts.kind == file_directory) {
            added = walk_directory(state, child, facts.identity, components);
        } else if (facts.kind == file_regular) {
            added = add_file(state, child, *components);
        } else {
            report_error("%s is not a regular file, directory or symbolic link", shown(child).c_str());
            added = false;
        }
        components->pop_back();
        if (!added) return false;
    }
    state->open_dirs.pop_back();
    return true;
}

}  // namespace

// A path such as "out/" becomes "out". Trimming stops when the path is its own folder, so a root
// keeps its separator.
bool walk_folder(const std::string& folder, std::vector<walked_file>* files, std::vector<std::string>* folders) {
    std::string root = folder;
    while (root.size() > 1 && is_path_separator(root.back()) && path_folder(root) != root) root.pop_back();
    file_facts facts;
    if (!path_facts(root, &facts)) {
        report_error("cannot read directory %s: %s", shown(folder).c_str(), strerror(errno));
        return false;
    }
    if (facts.kind != file_directory) {
        report_error("%s is not a directory", shown(folder).c_str());
        return false;
    }
    walk_state state;
    state.files = files;
    state.folders = folders;
    // The resolved root is what link targets, also resolved, are compared against.
    if (!real_path(root, &state.root_real)) {
        report_error("cannot resolve directory %s: %s", shown(folder).c_str(), strerror(errno));
        return false;
    }
    std::vector<std::string> components;
    // The root's identity seeds open_dirs, so a link inside it that leads back to the folder
    // itself is reported as a loop.
    return walk_directory(&state, root, facts.identity, &components);
}
