/*
 * Gathers every file the archive will hold into one entry list: the module first, then each
 * folder's files and each --add. Every source gets its archive name from make_entry and carries
 * its size, device and inode. Each file read is also recorded in inputs. The non-module entries
 * are sorted and appended, and the whole list is checked for names that would clash.
 */
#include "ombrix-pack/collect_entries.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/entry_names.h"
#include "ombrix-pack/entry_order.h"
#include "ombrix-pack/folder_walk.h"
#include "ombrix-pack/pe_module_check.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

// The module is opened and fstat'd so that the checked type belongs to the file actually opened,
// and O_NONBLOCK keeps a FIFO from blocking the open. It must be a regular file that passes the PE
// module check. Its entry is named by the last path component, so /tmp/build/app.dll becomes
// app.dll. The caller records it as an input.
static bool collect_module(const std::string& path, pack_entry* entry) {
    const std::string shown = printable_path(path);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        report_error("cannot read module %s: %s", shown.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    if (!S_ISREG(info.st_mode)) {
        report_error("module %s is not a regular file", shown.c_str());
        return false;
    }
    std::string why;
    uint16_t machine = 0;
    if (check_pe_module_file(path, &machine, &why) != pe_ok) {
        report_error("module %s is not a usable DLL: %s", shown.c_str(), why.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!make_entry({file_name}, path, entry)) return false;
    entry->size = static_cast<uint64_t>(info.st_size);
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    return true;
}

// The folder's files, below the archive folder prefix (empty: the root).
static bool collect_folder(const std::string& folder, const std::vector<std::string>& prefix,
                           std::vector<pack_entry>* entries, pack_inputs* inputs) {
    // walk_folder records the folders it reads in inputs->folders. Each file found is put under
    // prefix, which holds the --add destination's components or is empty for a plain folder, and
    // is recorded as an input file.
    std::vector<walked_file> files;
    if (!walk_folder(folder, &files, &inputs->folders)) return false;
    for (const walked_file& file : files) {
        std::vector<std::string> components = prefix;
        components.insert(components.end(), file.components.begin(), file.components.end());
        pack_entry entry;
        if (!make_entry(components, file.path, &entry)) return false;
        entry.size = file.size;
        entry.device = file.device;
        entry.inode = file.inode;
        entries->push_back(entry);
        inputs->files.push_back({file.path, file.device, file.inode});
    }
    return true;
}

// DEST is checked by the archive's name rules before SOURCE is read, so a
// bad name is blamed on the option, not on the files.
static bool collect_addition(const added_source& added, std::vector<pack_entry>* entries, pack_inputs* inputs) {
    const std::string option = "--add " + added.source + "=" + added.destination;
    std::string destination = added.destination;
    while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
    std::vector<std::string> components(1);
    for (char c : destination) {
        if (c == '/') {
            components.emplace_back();
        } else {
            components.back().push_back(c);
        }
    }
    pack_entry entry;
    // This entry is named after the option, so a refused DEST is reported against --add
    // SOURCE=DEST. For a file, the entry is made again below with SOURCE as its path.
    if (!make_entry(components, option, &entry)) return false;
    struct stat info;
    if (stat(added.source.c_str(), &info) != 0) {
        report_error("cannot read %s (%s): %s", printable_path(added.source).c_str(), printable_path(option).c_str(),
                     strerror(errno));
        return false;
    }
    // A folder given to --add is walked with DEST's components as its prefix, so its files land
    // under DEST.
    if (S_ISDIR(info.st_mode)) return collect_folder(added.source, components, entries, inputs);
    // record_input_file appends to inputs->files, so its last element holds this file's device and
    // inode.
    if (!record_input_file(added.source, "the file", inputs) || !make_entry(components, added.source, &entry))
        return false;
    entry.size = static_cast<uint64_t>(info.st_size);
    entry.device = inputs->files.back().device;
    entry.inode = inputs->files.back().inode;
    entries->push_back(entry);
    return true;
}

bool collect_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs) {
    entries->clear();
    // The module's slot is reserved at the front so that sorting the others never moves it.
    entries->emplace_back();
    pack_entry& module = entries->front();
    if (!collect_module(sources.module, &module)) return false;
    inputs->files.push_back({module.path, module.device, module.inode});
    std::vector<pack_entry> others;
    for (const std::string& folder : sources.directories) {
        if (!collect_folder(folder, {}, &others, inputs)) return false;
    }
    for (const added_source& added : sources.additions) {
        if (!collect_addition(added, &others, inputs)) return false;
    }
    sort_entries(&others);
    entries->insert(entries->end(), others.begin(), others.end());
    // Clashes are checked over the finished list, the module included.
    return check_name_clashes(*entries);
}
