/*
 * Maps an open file read-only and privately with mmap, and unmaps it using the size recorded in
 * the view.
 */
#include "ombrix-pack/host/file_view.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>

bool open_fd_view(int fd, uint64_t size, file_view* view, std::string* why) {
    *view = file_view();
    // A zero-length mmap fails, so an empty file gets no mapping: a null pointer, which is not
    // MAP_FAILED, and an empty view.
    void* mapping = size == 0 ? nullptr : mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
        *why = strerror(errno);
        return false;
    }
    view->mapping = mapping;
    view->bytes = {static_cast<const uint8_t*>(mapping), static_cast<size_t>(size)};
    return true;
}

void close_file_view(file_view* view) {
    // munmap needs the length, taken from bytes.size set when the view was opened.
    if (view->mapping != nullptr) munmap(view->mapping, view->bytes.size);
    *view = file_view();
}
