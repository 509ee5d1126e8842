#include "payload/extract.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "base/launcher_state.h"
#include "payload/read_payload.h"

// Contents travel from the decoder to the file in pieces of this size, in
// one fixed buffer: no allocation per entry or per piece.
enum { copy_piece_size = 32768 };

static unsigned char copy_buffer[copy_piece_size];
static unit16 target_path[path_capacity];

void compose_entry_path(unit16* out, const unit16* directory, const unit16* name) {
    out[0] = 0;
    if (directory[0] != 0) copy_bounded(out, directory, path_capacity);
    append_bounded(out, U16("\\"), path_capacity);
    append_bounded(out, name, path_capacity);
}

static const char unpack_failure[] = "Error, couldn't unpack file to target path.";

// Writes all size bytes of bytes to file, or ends the process with the
// unpack report. A write may take fewer bytes than it was given and still
// succeed (a file size limit or a disk filling up on the way): the rest is
// written again, so that the next write reports the system's reason. One
// that takes nothing at all gives no reason, and reports a write fault.
static void write_all(HANDLE file, const unsigned char* bytes, DWORD size) {
    while (size != 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, nullptr)) fail_with_system_error(unpack_failure, GetLastError());
        if (written == 0 || written > size) fail_with_system_error(unpack_failure, ERROR_WRITE_FAULT);
        bytes += written;
        size -= written;
    }
}

static void write_contents(HANDLE file, uint64_t size) {
    while (size != 0) {
        DWORD piece = size < copy_piece_size ? static_cast<DWORD>(size) : DWORD(copy_piece_size);
        read_payload(copy_buffer, piece);
        write_all(file, copy_buffer, piece);
        size -= piece;
    }
}

void extract_entry(const unit16* directory, const unit16* name) {
    compose_entry_path(target_path, directory, name);
    unsigned char size_bytes[8];
    read_payload(size_bytes, sizeof size_bytes);
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = (size << 8) | size_bytes[i];
    enter_extraction_work();
    create_parent_directories(target_path);
    HANDLE file = CreateFileW(target_path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail_open_for_writing(target_path);
    write_contents(file, size);
    CloseHandle(file);
    leave_extraction_work();
}
