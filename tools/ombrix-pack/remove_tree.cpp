#include "ombrix-pack/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

// Entries are read with getdents64 into a buffer on the stack, since
// opendir allocates; each level of the tree costs one buffer.
static void empty_folder(int folder) {
    alignas(8) char buffer[4096];
    for (;;) {
        const ssize_t got = getdents64(folder, buffer, sizeof buffer);
        if (got <= 0) return;
        bool removed_any = false;
        for (ssize_t at = 0; at < got;) {
            const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            if (unlinkat(folder, name, 0) == 0) {
                removed_any = true;
                continue;
            }
            const int child = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            empty_folder(child);
            close(child);
            if (unlinkat(folder, name, AT_REMOVEDIR) == 0) removed_any = true;
        }
        // Removing while reading can make the directory stream skip
        // entries: start over until a pass removes nothing.
        if (removed_any) lseek(folder, 0, SEEK_SET);
    }
}

void remove_tree(const char* path) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    empty_folder(folder);
    close(folder);
    rmdir(path);
}
