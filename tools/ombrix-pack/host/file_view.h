// A whole file mapped read-only: the headers and tables of a DLL are read
// where they lie, without reading the file in, however large it is. The
// mapping itself is the system's (file_view_posix.cpp,
// file_view_windows.cpp).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "tools/pe/byte_view.h"

struct file_view {
    byte_view bytes = {nullptr, 0};
    void* mapping = nullptr;  // the mapped view, null for an empty file
};

// Needs a path to a regular file. Maps it whole (an empty file gives an
// empty view). False, with the system's reason in *why, when it cannot be
// opened or mapped; nothing is left open then.
bool open_file_view(const std::string& path, file_view* view, std::string* why);

// The same for the first size bytes of an open file; fd stays open.
bool open_fd_view(int fd, uint64_t size, file_view* view, std::string* why);

// Unmaps the file; a view never opened or already closed is left alone.
void close_file_view(file_view* view);
