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
    if (check_pe_module_file(path.c_str(), &why) != pe_ok) {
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

static bool collect_folder(const std::string& folder, std::vector<pack_entry>* entries) {
    std::vector<walked_file> files;
    if (!walk_folder(folder, &files)) return false;
    std::vector<pack_entry> found(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!make_entry(files[i].components, files[i].path, &found[i])) return false;
        found[i].size = files[i].size;
        found[i].device = files[i].device;
        found[i].inode = files[i].inode;
    }
    sort_entries(&found);
    entries->insert(entries->end(), found.begin(), found.end());
    return true;
}

// An output that is also an input would pack the previous payload into the
// new one, then replace it: never what was meant.
static bool output_is_no_input(const std::string& output, const std::vector<pack_entry>& entries) {
    struct stat info;
    if (stat(output.c_str(), &info) != 0) return true;
    for (const pack_entry& entry : entries) {
        if (entry.device == info.st_dev && entry.inode == info.st_ino) {
            report_error("output %s is also an input (%s)", printable_path(output).c_str(),
                         printable_path(entry.path).c_str());
            return false;
        }
    }
    return true;
}

bool collect_entries(const pack_options& options, std::vector<pack_entry>* entries) {
    entries->clear();
    entries->emplace_back();
    if (!collect_module(options.module, &entries->front())) return false;
    if (options.has_directory && !collect_folder(options.directory, entries)) return false;
    return check_name_clashes(*entries) && output_is_no_input(options.output, *entries);
}
