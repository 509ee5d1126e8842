// Reading and writing whole ranges of an open file at given offsets, the
// packer's one way of writing an image in pieces and reading it back; and
// reading a small file whole.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

// All n bytes at offset, or false with errno set (ENOSPC for a write that
// made no progress, EIO for a read that met the end of the file).
bool write_at(int fd, uint64_t offset, const void* bytes, size_t n);
bool read_at(int fd, uint64_t offset, void* bytes, size_t n);

// The whole of a small file (a kit file, an icon) into *bytes; false, with
// the system's reason in *why, when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::string* bytes, std::string* why);

// A new, empty file for scratch data, in $TMPDIR (else /tmp), open for
// reading and writing, with no name: it goes with the process however that
// ends. -1, reported, when it cannot be created.
int open_temporary_file();
