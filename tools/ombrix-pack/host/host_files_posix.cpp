/*
 * Implements the host file layer on POSIX. stat, lstat and fstat results become file_facts, and
 * reads, writes, seeks and folder listings are thin loops over the system calls. Failures return
 * false or -1 and leave the reason in errno, which is why list_folder puts errno back after
 * closedir. The offset calls leave the descriptor's position alone, while read_some, write_all,
 * seek_to and file_offset use and move it.
 */
#include "ombrix-pack/host/host_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/host/host_paths.h"

const char path_separator = '/';

namespace {

// Anything other than a regular file, directory or link, such as a fifo, socket or device, is
// file_other.
file_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return file_regular;
    if (S_ISDIR(mode)) return file_directory;
    if (S_ISLNK(mode)) return file_link;
    return file_other;
}

void fill_facts(const struct stat& info, file_facts* facts) {
    facts->kind = kind_of(info.st_mode);
    facts->size = static_cast<uint64_t>(info.st_size);
    // Device and inode fill volume and index, so same_identity compares exactly what stat
    // identifies a file by.
    facts->identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

bool same_identity(const file_identity& a, const file_identity& b) {
    return a.volume == b.volume && a.index == b.index;
}

bool path_facts(const std::string& path, file_facts* facts) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    fill_facts(info, facts);
    return true;
}

bool link_facts(const std::string& path, file_facts* facts) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    fill_facts(info, facts);
    return true;
}

// O_NONBLOCK keeps an open of a fifo from waiting for a writer; O_CLOEXEC keeps the descriptor out
// of any program this process runs.
int open_for_reading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

// mkstemp makes the file private; it gets the mode a plain create would.
int create_unique_file(std::string* path) {
    // *path must end in XXXXXX; mkstemp replaces them in place with the name it created.
    const int fd = mkstemp(&(*path)[0]);
    if (fd < 0) return -1;
    // umask can only be read by setting it, so it is set to 0 and put straight back. With a mask
    // of 022 the file becomes 0644 instead of mkstemp's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

int open_scratch_file() {
    const char* folder = getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ombrix-pack-XXXXXX";
    const int fd = mkstemp(&path[0]);
    // Unlinked at once, so the file has no name and its space is freed when the descriptor closes.
    if (fd >= 0) unlink(path.c_str());
    return fd;
}

bool open_file_facts(int fd, file_facts* facts) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    fill_facts(info, facts);
    return true;
}

void close_file(int fd) {
    // A negative descriptor is ignored, so the result of a failed open can be passed here without
    // a check.
    if (fd >= 0) close(fd);
}

bool flush_file(int fd) { return fsync(fd) == 0; }

// rename replaces an existing to in one step, but only within one file system, as a temporary
// created beside its final place is.
bool replace_file(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

// One read, retried only when interrupted; *got may be less than n, and 0 means the end of the
// file.
bool read_some(int fd, void* bytes, size_t n, size_t* got) {
    for (;;) {
        const ssize_t result = read(fd, bytes, n);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return false;
        *got = static_cast<size_t>(result);
        return true;
    }
}

bool write_all(int fd, const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        const ssize_t written = write(fd, p, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that moved nothing would loop forever, so it ends as ENOSPC.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool write_at(int fd, uint64_t offset, const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        const ssize_t written = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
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
            // The file ended before n bytes came; that short file is reported as EIO.
            if (got == 0) errno = EIO;
            return false;
        }
        p += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool seek_to(int fd, uint64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

bool file_offset(int fd, uint64_t* offset) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return false;
    *offset = static_cast<uint64_t>(at);
    return true;
}

bool list_folder(const std::string& path, std::vector<std::string>* names) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return false;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells them
        // apart.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        names->push_back(entry->d_name);
    }
    const int failure = errno;
    closedir(dir);
    // closedir may change errno, so the readdir failure is put back for the caller's strerror.
    errno = failure;
    return failure == 0;
}

bool real_path(const std::string& path, std::string* real) {
    // With a null buffer realpath allocates the result with malloc; it is copied out and freed. It
    // fails when any part of the path does not exist.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    *real = resolved;
    free(resolved);
    return true;
}

bool is_path_separator(char c) { return c == '/'; }
