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

static void write_contents(HANDLE file, uint64_t size) {
    while (size != 0) {
        DWORD piece = size < copy_piece_size ? static_cast<DWORD>(size) : DWORD(copy_piece_size);
        read_payload(copy_buffer, piece);
        DWORD written = 0;
        if (!WriteFile(file, copy_buffer, piece, &written, nullptr))
            fail_with_system_error("Error, couldn't unpack file to target path.", GetLastError());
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
