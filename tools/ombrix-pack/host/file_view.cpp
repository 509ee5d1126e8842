/*
 * Maps a file by path: opens it, takes its size from the open descriptor, hands both to the
 * platform's open_fd_view, and closes the descriptor, which the mapping outlives.
 */
#include "ombrix-pack/host/file_view.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/host/host_files.h"

bool open_file_view(const std::string& path, file_view* view, std::string* why) {
    *view = file_view();
    const int fd = open_for_reading(path);
    file_facts facts;
    if (fd < 0 || !open_file_facts(fd, &facts)) {
        *why = strerror(errno);
        close_file(fd);
        return false;
    }
    const bool ok = open_fd_view(fd, facts.size, view, why);
    close_file(fd);
    return ok;
}
