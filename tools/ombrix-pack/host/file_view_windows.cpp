/*
 * Maps an open C runtime descriptor read-only through its underlying Windows handle; only the
 * view's address is kept, since closing the mapping handle leaves the view in place until it is
 * unmapped.
 */
#include "ombrix-pack/host/file_view.h"

#include <windows.h>

#include <io.h>

bool open_fd_view(int fd, uint64_t size, file_view* view, std::string* why) {
    *view = file_view();
    // Windows refuses to map an empty file, so a zero size returns an empty view at once.
    if (size == 0) return true;
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* bytes = mapping == nullptr ? nullptr : MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    // Read before CloseHandle, which could replace the last error with its own.
    const DWORD error = GetLastError();
    if (mapping != nullptr) CloseHandle(mapping);  // the view keeps the mapping
    if (bytes == nullptr) {
        *why = "cannot map it (system error " + std::to_string(error) + ")";
        return false;
    }
    view->mapping = bytes;
    view->bytes = {static_cast<const uint8_t*>(bytes), static_cast<size_t>(size)};
    return true;
}

void close_file_view(file_view* view) {
    if (view->mapping != nullptr) UnmapViewOfFile(view->mapping);
    *view = file_view();
}
