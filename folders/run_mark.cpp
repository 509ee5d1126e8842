#include "folders/run_mark.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/process_times.h"
#include "folders/folder_kind.h"
#include "folders/run_mark_text.h"
#include "paths/long_path_calls.h"

struct mark_opening {
    DWORD access;
    DWORD share;
    DWORD disposition;
};

// The one table of who opens the mark how, in the order of
// run_mark_opening. The system refuses an opening whose access another
// handle does not share, or whose sharing leaves out another handle's
// access. So: members (the child, and the processes the application starts
// from this executable) share read and write with each other and with the
// parent, never delete; the parent's own claim asks for delete, which its
// own handle shares and a member's does not; a sweeper shares nothing, so
// any handle at all keeps it out, and while it holds its claim nobody can
// join.
static const mark_opening mark_openings[] = {
    {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, CREATE_NEW},
    {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
    {GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING},
    {GENERIC_READ | DELETE, 0, OPEN_EXISTING},
};

// Something that opens the mark for deleting, as a scanner may open each new
// file for a moment, keeps a member out (a sharing violation): the member
// asks again this often, this far apart, so that a child does not run
// unprotected by the mark for so little.
static const int join_retries = 20;
static const DWORD join_pause_ms = 50;

// This process's handle on its run's mark (null when it holds none), and
// whether it ever made one. The parent's main thread and its clean-up use
// them under the extraction lock; a child sets them once and keeps them.
static HANDLE held_mark;
static bool run_marked;

void* open_run_mark(const unit16* path, run_mark_opening opening) {
    const mark_opening& o = mark_openings[opening];
    // A link at the mark's path is opened itself, never what it names, and
    // refused: a claim would otherwise delete the file it names.
    HANDLE mark =
        create_file_at(path, o.access, o.share, o.disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (mark == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(mark, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0)
        return mark;
    CloseHandle(mark);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

// The mark's text from its start, at most run_mark_text_capacity bytes;
// returns how many were read.
static size_t read_mark(HANDLE mark, char* text) {
    size_t size = 0;
    DWORD n = 0;
    while (size < run_mark_text_capacity &&
           ReadFile(mark, text + size, static_cast<DWORD>(run_mark_text_capacity - size), &n, nullptr) && n != 0)
        size += n;
    return size;
}

void compose_run_mark_path(unit16* out, const unit16* directory) {
    copy_bounded(out, directory, path_capacity);
    append_bounded(out, run_mark_suffix, path_capacity);
}

bool mark_run(const unit16* directory) {
    unit16 path[path_capacity];
    compose_run_mark_path(path, directory);
    uint64_t created = 0;
    if (!process_creation_time(GetCurrentProcess(), &created)) return false;
    char text[run_mark_text_capacity];
    size_t n = format_run_mark(text, GetCurrentProcessId(), created);
    enter_extraction_work();
    HANDLE mark = open_run_mark(path, open_as_parent);
    DWORD written = 0;
    bool marked = mark != nullptr && WriteFile(mark, text, static_cast<DWORD>(n), &written, nullptr) && written == n;
    if (marked) {
        held_mark = mark;
        run_marked = true;
    } else if (mark != nullptr) {
        // Half a mark would be nobody's; it goes, and the folder has none.
        CloseHandle(mark);
        delete_file_at(path);
    }
    leave_extraction_work();
    return marked;
}

bool join_run(const unit16* directory, uint32_t parent_id) {
    HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent_id);
    if (parent == nullptr) return false;
    uint64_t created = 0;
    bool known = process_creation_time(parent, &created);
    CloseHandle(parent);
    if (!known) return false;
    unit16 path[path_capacity];
    compose_run_mark_path(path, directory);
    HANDLE mark = open_run_mark(path, open_as_member);
    for (int retry = 0; mark == nullptr && GetLastError() == ERROR_SHARING_VIOLATION && retry < join_retries; ++retry) {
        Sleep(join_pause_ms);
        mark = open_run_mark(path, open_as_member);
    }
    if (mark == nullptr) return false;
    // Held first, then the folder looked at: from now on nobody removes it.
    char text[run_mark_text_capacity];
    size_t n = read_mark(mark, text);
    if (!run_mark_names_parent(text, n, parent_id, created) || !is_plain_folder(attributes_at(directory))) {
        CloseHandle(mark);
        return false;
    }
    held_mark = mark;
    run_marked = true;
    return true;
}

bool claim_own_run(const unit16* directory) {
    if (!run_marked) return true;
    if (held_mark == nullptr) return false;
    unit16 path[path_capacity];
    compose_run_mark_path(path, directory);
    HANDLE claim = open_run_mark(path, open_as_own_claim);
    CloseHandle(held_mark);
    held_mark = claim;
    return claim != nullptr;
}

// The mark goes once the claim is closed.
static void delete_on_close(HANDLE claim) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(claim, FileDispositionInfo, &disposition, sizeof disposition);
}

void remove_own_mark(const unit16* directory) {
    if (claim_own_run(directory) && held_mark != nullptr) {
        delete_on_close(held_mark);
        CloseHandle(held_mark);
        held_mark = nullptr;
    }
}

void unmark_run(const unit16* directory) {
    enter_extraction_work();
    remove_own_mark(directory);
    leave_extraction_work();
}

void release_own_run(const unit16* directory) {
    if (held_mark == nullptr) return;
    release_claimed_run(held_mark, directory);
    held_mark = nullptr;
}

void* claim_abandoned_run(const unit16* mark_path) {
    HANDLE claim = open_run_mark(mark_path, open_as_sweeper);
    if (claim == nullptr) return nullptr;
    char text[run_mark_text_capacity];
    if (is_launcher_run_mark(text, read_mark(claim, text))) return claim;
    CloseHandle(claim);
    return nullptr;
}

void release_claimed_run(void* claim, const unit16* directory) {
    // Only a folder known to be gone lets its mark go: one that can't be
    // looked at keeps it, so that a later start tries again.
    if (is_gone(directory)) delete_on_close(claim);
    CloseHandle(claim);
}
