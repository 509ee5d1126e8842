/*
 * Reads a small file whole through the host file layer in 64 KiB pieces, stopping at the first
 * failure or at a read of zero bytes, the end of the file.
 */
#include "ombrix-pack/host/file_io.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/host/host_files.h"

bool read_whole_file(const std::string& path, std::string* bytes, std::string* why) {
    const int fd = open_for_reading(path);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    bytes->clear();
    char piece[65536];
    size_t got = 0;
    bool ok;
    while ((ok = read_some(fd, piece, sizeof piece, &got)) && got > 0) bytes->append(piece, got);
    if (!ok) *why = strerror(errno);
    close_file(fd);
    return ok;
}
