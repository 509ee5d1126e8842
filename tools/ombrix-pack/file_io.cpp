/*
 * Moves whole ranges of bytes to and from an open descriptor at explicit offsets, reads a small
 * file whole into a string, and makes an unnamed scratch file. The offset calls leave the
 * descriptor's own position where it was, so pieces of one image can be written and read back in
 * any order.
 */
#include "ombrix-pack/file_io.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

bool write_at(int fd, uint64_t offset, const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        const ssize_t written = pwrite(fd, p, n, static_cast<off_t>(offset));
        // A signal interrupted the call before any byte moved, so the same range is tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that moved zero bytes made no progress and would loop forever, so it ends as
            // ENOSPC.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        p += written;
        offset += static_cast<uint64_t>(written);
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool read_at(int fd, uint64_t offset, void* bytes, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(bytes);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero means the file ended before n bytes came; that short file is reported as EIO.
            if (got == 0) errno = EIO;
            return false;
        }
        p += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool read_whole_file(const std::string& path, std::string* bytes, std::string* why) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *why = strerror(errno);
        return false;
    }
    bytes->clear();
    char piece[65536];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes->append(piece, got);
    const bool ok = !ferror(file);
    if (!ok) *why = strerror(errno);
    fclose(file);
    return ok;
}

int open_temporary_file() {
    const char* folder = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkstemp replaces the six X in place with the
    // name it creates.
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ombrix-pack-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0) {
        report_error("cannot create a temporary file in %s: %s", printable_path(path).c_str(), strerror(errno));
        return -1;
    }
    // Unlinked at once: the open descriptor keeps the data reachable, and the space is freed when
    // it closes, even if the process dies.
    unlink(path.c_str());
    return fd;
}
