#include "payload/extract.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "paths/path_join.h"
#include "payload/read_payload.h"

// The file being written and where it goes, from an entry's name to the end
// of its contents.
struct extraction {
    const unit16* directory;
    unit16 target_path[path_capacity];
    HANDLE file;
    const fill_steps* steps;  // may be null
    bool first;               // the first file is still to come
};

static bool name_target(void* context, const unit16* name) {
    extraction* current = static_cast<extraction*>(context);
    join_path(current->target_path, current->directory, name);
    const fill_steps* steps = current->steps;
    if (current->first && steps != nullptr && steps->before_first_file != nullptr)
        steps->before_first_file(steps->context, current->target_path);
    current->first = false;
    return true;
}

static bool create_target(void* context, uint64_t) {
    extraction* current = static_cast<extraction*>(context);
    enter_extraction_work();
    create_parent_directories(current->target_path);
    // New, never over a file: in the fresh folder a file already there is
    // another entry's (the same name to this file system).
    HANDLE file =
        CreateFileW(current->target_path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail_open_for_writing(current->target_path);
    current->file = file;
    return true;
}

// A write may take fewer bytes than it was given and still succeed (a file
// size limit or a disk filling up on the way): the rest is written again,
// so that the next write reports the system's reason. One that takes
// nothing at all gives no reason, and reports a write fault.
static bool write_piece(void* context, const unsigned char* bytes, size_t n) {
    HANDLE file = static_cast<extraction*>(context)->file;
    DWORD left = static_cast<DWORD>(n);
    while (left != 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, left, &written, nullptr))
            fail_with_system_error(report_unpack_failed, GetLastError());
        if (written == 0 || written > left) fail_with_system_error(report_unpack_failed, ERROR_WRITE_FAULT);
        bytes += written;
        left -= written;
    }
    return true;
}

static bool close_target(void* context) {
    extraction* current = static_cast<extraction*>(context);
    if (current->steps != nullptr && current->steps->durable && !FlushFileBuffers(current->file))
        fail_with_system_error(report_unpack_failed, GetLastError());
    CloseHandle(current->file);
    leave_extraction_work();
    return true;
}

void unpack_payload(const unit16* directory, const fill_steps* steps) {
    open_payload();
    extraction current = {directory, {}, INVALID_HANDLE_VALUE, steps, true};
    const archive_visitor writer = {name_target, create_target, write_piece, close_target, &current};
    walk_payload(&writer);
    release_payload();
}
