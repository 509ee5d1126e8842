// The files and folders of the system the packer runs on, POSIX or Windows
// (host_files_posix.cpp, host_files_windows.cpp): the packer's one way to
// them. Paths are UTF-8 (on Windows in any length, through \\?\ forms);
// files are descriptors; a failure leaves its reason in errno, so that
// strerror words it the same on both.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Which file a path reaches, links resolved: the device and inode, or on
// Windows the volume serial number and file index. Two paths lead to one
// file exactly when their identities are equal, whatever the spelling, the
// case or the links between.
struct file_identity {
    uint64_t volume;
    uint64_t index;
};

bool same_identity(const file_identity& a, const file_identity& b);

enum file_kind { file_regular, file_directory, file_link, file_other };

struct file_facts {
    file_kind kind;
    uint64_t size;
    file_identity identity;
};

// The facts of what path leads to, links followed, or of the link itself.
bool path_facts(const std::string& path, file_facts* facts);
bool link_facts(const std::string& path, file_facts* facts);

// Opens a file for reading: never blocks on a fifo, never inherited by a
// child. -1 on failure.
int open_for_reading(const std::string& path);

// A new file, created as a temporary output beside its final place: in the
// folder of *path, which holds a name of the form "<folder>/<prefix>XXXXXX"
// whose X the call replaces. Open for reading and writing; on Windows it
// can be deleted while open. -1 on failure.
int create_unique_file(std::string* path);

// A new, empty file for scratch data, in the system's temporary folder, with
// no name: it goes with the process however that ends. -1 on failure.
int open_scratch_file();

bool open_file_facts(int fd, file_facts* facts);
void close_file(int fd);

// Moves from over to (replacing it), as one step; flushes file contents to
// the disk first.
bool flush_file(int fd);
bool replace_file(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);

// The next bytes, as many as are there up to n (*got 0 at the end).
bool read_some(int fd, void* bytes, size_t n, size_t* got);
// All n bytes; ENOSPC for a write that made no progress, EIO for a read
// that met the end of the file.
bool write_all(int fd, const void* bytes, size_t n);
bool write_at(int fd, uint64_t offset, const void* bytes, size_t n);
bool read_at(int fd, uint64_t offset, void* bytes, size_t n);
bool seek_to(int fd, uint64_t offset);
bool file_offset(int fd, uint64_t* offset);

// The names in a folder, "." and ".." left out.
bool list_folder(const std::string& path, std::vector<std::string>* names);

// The path with every link resolved, absolute.
bool real_path(const std::string& path, std::string* real);
