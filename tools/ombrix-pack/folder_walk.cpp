/*
 * Walks a folder tree depth first, collecting each regular file with its path components relative
 * to the root, its size and its device and inode, and each directory it enters. walk_folder checks
 * and resolves the root, then walk_directory recurses through list_directory and add_file, all
 * sharing one walk_state. A symbolic link is followed only when its target resolves inside the
 * root, and a link back to a directory still on the open_dirs stack is rejected as a loop. The
 * first error is reported and ends the whole walk with false.
 */
#include "ombrix-pack/folder_walk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

namespace {

// A directory named by device and inode, so one directory reached by different paths compares
// equal.
struct directory_id {
    dev_t device;
    ino_t inode;
};

struct walk_state {
    std::string root_real;                // the folder with every link resolved
    std::vector<directory_id> open_dirs;  // the directories being walked, outermost first
    // The caller's lists, appended to as the walk goes; entries added before a failure stay in
    // them.
    std::vector<walked_file>* files;
    std::vector<std::string>* folders;
};

std::string shown(const std::string& path) { return printable_path(path); }

bool resolve(const std::string& path, std::string* real) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    *real = resolved;
    free(resolved);
    return true;
}

// True when real is the root or lies beneath it. A slash must follow the root prefix: with root
// "/a/b", "/a/b/c" is inside, while "/a/bc" shares the prefix but has 'c' there and is outside. A
// root of "/" holds every path.
bool is_inside(const walk_state& state, const std::string& real) {
    const std::string& root = state.root_real;
    if (real == root) return true;
    if (root == "/") return true;
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

bool is_being_walked(const walk_state& state, const struct stat& info) {
    for (const directory_id& id : state.open_dirs) {
        if (id.device == info.st_dev && id.inode == info.st_ino) return true;
    }
    return false;
}

// Lists the names in a directory, closing it before the caller descends so
// deep trees do not pile up open descriptors.
bool list_directory(const std::string& path, std::vector<std::string>* names) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        report_error("cannot read directory %s: %s", shown(path).c_str(), strerror(errno));
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart afterwards.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        names->push_back(entry->d_name);
    }
    // Saved before closedir, which may change errno.
    int failure = errno;
    closedir(dir);
    if (failure != 0) {
        report_error("cannot read directory %s: %s", shown(path).c_str(), strerror(failure));
        return false;
    }
    return true;
}

// Records one regular file. Its facts come from fstat on the opened descriptor, so the size,
// device and inode belong to the file actually opened, and a file that cannot be opened for
// reading fails here.
bool add_file(walk_state* state, const std::string& path, const std::vector<std::string>& components) {
    // O_NONBLOCK: a fifo swapped in after the type check must not hang us.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        report_error("cannot read %s: %s", shown(path).c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    if (!S_ISREG(info.st_mode)) {
        report_error("%s is not a regular file", shown(path).c_str());
        return false;
    }
    // components are the names from the root down to this file, e.g. {"img", "a.png"} for
    // root/img/a.png.
    state->files->push_back({components, path, static_cast<uint64_t>(info.st_size), info.st_dev, info.st_ino});
    return true;
}

bool walk_directory(walk_state* state, const std::string& path, const struct stat& info,
                    std::vector<std::string>* components) {
    std::vector<std::string> names;
    if (!list_directory(path, &names)) return false;
    // The directory is recorded before its children, and its identity stays on open_dirs while
    // they are walked, which is what lets a link back to it be caught as a loop.
    state->folders->push_back(path);
    state->open_dirs.push_back({info.st_dev, info.st_ino});
    for (const std::string& name : names) {
        // At the root "/", "/" + name keeps the joined path from starting with two slashes.
        const std::string child = path == "/" ? "/" + name : path + "/" + name;
        struct stat child_info;
        // lstat, so a link is seen as a link and not as its target.
        if (lstat(child.c_str(), &child_info) != 0) {
            report_error("cannot read %s: %s", shown(child).c_str(), strerror(errno));
            return false;
        }
        if (S_ISLNK(child_info.st_mode)) {
            std::string target;
            if (!resolve(child, &target)) {
                report_error("symbolic link %s leads nowhere: %s", shown(child).c_str(), strerror(errno));
                return false;
            }
            if (!is_inside(*state, target)) {
                report_error("symbolic link %s leads out of the folder, to %s", shown(child).c_str(),
                             shown(target).c_str());
                return false;
            }
            // stat follows the link, so the kind and identity below are the target's; a link to a
            // file or folder inside the root is then walked like one found there, under the link's
            // own name.
            if (stat(child.c_str(), &child_info) != 0) {
                report_error("cannot read %s: %s", shown(child).c_str(), strerror(errno));
                return false;
            }
            // Only enclosing directories are on open_dirs: a link to a sibling directory is walked
            // again, while one to an enclosing directory would recurse without end.
            if (S_ISDIR(child_info.st_mode) && is_being_walked(*state, child_info)) {
                report_error("symbolic link %s forms a loop: it leads back to %s, which contains it",
                             shown(child).c_str(), shown(target).c_str());
                return false;
            }
        }
        // Pushed before descending and popped after, so components always holds the path of the
        // current child.
        components->push_back(name);
        bool added;
        if (S_ISDIR(child_info.st_mode)) {
            added = walk_directory(state, child, child_info, components);
        } else if (S_ISREG(child_info.st_mode)) {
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

bool walk_folder(const std::string& folder, std::vector<walked_file>* files, std::vector<std::string>* folders) {
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat info;
    if (stat(root.c_str(), &info) != 0) {
        report_error("cannot read directory %s: %s", shown(folder).c_str(), strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        report_error("%s is not a directory", shown(folder).c_str());
        return false;
    }
    walk_state state;
    state.files = files;
    state.folders = folders;
    // Links in the root's own path are resolved here, so link targets found later, also resolved,
    // compare against the same spelling.
    if (!resolve(root, &state.root_real)) {
        report_error("cannot resolve directory %s: %s", shown(folder).c_str(), strerror(errno));
        return false;
    }
    std::vector<std::string> components;
    // The root starts with no components, which makes every file's components relative to it.
    return walk_directory(&state, root, info, &components);
}
