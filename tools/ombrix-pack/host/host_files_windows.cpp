/*
 * Carries out the packer's file calls on Windows. Paths open through CreateFileW and long_path,
 * and a handle kept past the call is wrapped by _open_osfhandle in a descriptor that then owns it,
 * so callers hold ints as on POSIX. Each failure sets errno from GetLastError through errno_of.
 * Positioned reads and writes move the shared file pointer, then loop over ReadFile or WriteFile.
 */
#include "ombrix-pack/host/host_files.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>

#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/windows_text.h"

const char path_separator = '\\';

namespace {

// Other opens may read, write and delete meanwhile, so a temporary file held open here can still
// be deleted by name or renamed over.
const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most a single ReadFile or WriteFile is asked for.
const DWORD most_per_call = 1u << 30;

// The system's reason as errno, so that strerror words it as on POSIX.
int errno_of(DWORD error) {
    // Reasons not listed become EIO; ERROR_SHARING_VIOLATION, a file held open elsewhere, becomes
    // EACCES.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        default: return EIO;
    }
}

// Returns false so callers can end in it; it must run straight after the failing call, before
// anything else sets the last error.
bool fail_with_system_error() {
    errno = errno_of(GetLastError());
    return false;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A handle as a descriptor; the handle is closed when that fails.
int descriptor_of(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with_system_error();
        return -1;
    }
    // _O_BINARY keeps the CRT from translating line ends; once wrapped, the descriptor owns the
    // handle and _close closes both.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    // Closed here so the handle does not leak; the failure reads as EMFILE.
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

// With as_link, any reparse point is a link, folder or not; otherwise a folder is a directory, a
// disk file is regular, and a pipe or console is other.
bool facts_of(HANDLE handle, bool as_link, file_facts* facts) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return fail_with_system_error();
    // The halves joined: high 1 and low 16 give 4294967312 bytes.
    facts->size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts->identity = {info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (as_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        facts->kind = file_link;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts->kind = file_directory;
    } else {
        facts->kind = GetFileType(handle) == FILE_TYPE_DISK ? file_regular : file_other;
    }
    return true;
}

// Opens what path names for nothing but its facts (a folder too).
HANDLE open_for_facts(const std::string& path, bool as_link) {
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open; FILE_FLAG_OPEN_REPARSE_POINT opens a link
    // itself rather than its target. Only attributes are asked for.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (as_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return CreateFileW(long_path(path).c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

bool facts_of_path(const std::string& path, bool as_link, file_facts* facts) {
    const HANDLE handle = open_for_facts(path, as_link);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_system_error();
    const bool ok = facts_of(handle, as_link, facts);
    CloseHandle(handle);
    return ok;
}

// Six letters for a unique name, different at every call.
void fill_unique_letters(std::string* path) {
    // Seeded once per process from the performance counter with the process id in the high bits,
    // so programs started together draw different letters.
    static unsigned long long state = 0;
    if (state == 0) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        state = counter.QuadPart ^ (uint64_t(GetCurrentProcessId()) << 32);
    }
    const size_t at = path->size() - 6;
    for (size_t i = 0; i < 6; ++i) {
        // A linear congruential step; bits from 33 up, modulo 36, pick one of 26 lowercase letters
        // and 10 digits.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        (*path)[at + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 33) % 36];
    }
}

// A file of a new name made from the pattern path, whose last six
// characters are replaced.
HANDLE create_unique(std::string* path, DWORD access, DWORD flags) {
    // Only an existing name earns another try; any other failure returns at once, its last error
    // kept for descriptor_of. A hundred taken names end as EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fill_unique_letters(path);
        const HANDLE handle = CreateFileW(long_path(*path).c_str(), access, share_all, nullptr, CREATE_NEW, flags,
                                          nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool move_to(int fd, uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_of(fd), to, nullptr, FILE_BEGIN) != 0 || fail_with_system_error();
}

}  // namespace

bool same_identity(const file_identity& a, const file_identity& b) {
    return a.volume == b.volume && a.index == b.index;
}

bool path_facts(const std::string& path, file_facts* facts) { return facts_of_path(path, false, facts); }

bool link_facts(const std::string& path, file_facts* facts) { return facts_of_path(path, true, facts); }

// Folders open too (their facts say what they are), as on POSIX.
int open_for_reading(const std::string& path) {
    return descriptor_of(CreateFileW(long_path(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                         _O_RDONLY);
}

// Deletable while open, so that an interruption can remove it at once.
int create_unique_file(std::string* path) {
    // The chosen name is written back into path, for the caller to track and rename.
    return descriptor_of(create_unique(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL), _O_RDWR);
}

// No caller learns the name: FILE_FLAG_DELETE_ON_CLOSE removes the file when the descriptor closes
// or the process ends.
int open_scratch_file() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW returns the size it needs when the buffer is short, so a result above MAX_PATH
    // also fails.
    if (n == 0 || n > MAX_PATH) {
        fail_with_system_error();
        return -1;
    }
    std::string path = join_path(utf8_of(std::wstring(folder, n)), "ombrix-pack-XXXXXX");
    return descriptor_of(create_unique(&path, GENERIC_READ | GENERIC_WRITE | DELETE,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE),
                         _O_RDWR);
}

bool open_file_facts(int fd, file_facts* facts) { return facts_of(handle_of(fd), false, facts); }

void close_file(int fd) {
    // A negative descriptor is ignored, so closing one already set to -1 does nothing.
    if (fd >= 0) _close(fd);
}

bool flush_file(int fd) { return FlushFileBuffers(handle_of(fd)) != 0 || fail_with_system_error(); }

bool replace_file(const std::string& from, const std::string& to) {
    // The move may land over an existing output, and returns only once it has reached the disk.
    return MoveFileExW(long_path(from).c_str(), long_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           fail_with_system_error();
}

bool remove_file(const std::string& path) {
    return DeleteFileW(long_path(path).c_str()) != 0 || fail_with_system_error();
}

// One ReadFile of at most most_per_call bytes, so got may be short; got 0 is the end of the file.
bool read_some(int fd, void* bytes, size_t n, size_t* got) {
    DWORD read = 0;
    if (!ReadFile(handle_of(fd), bytes, n < most_per_call ? static_cast<DWORD>(n) : most_per_call, &read, nullptr))
        return fail_with_system_error();
    *got = read;
    return true;
}

bool write_all(int fd, const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(handle_of(fd), p, n < most_per_call ? static_cast<DWORD>(n) : most_per_call, &written,
                       nullptr))
            return fail_with_system_error();
        // Success with nothing written would loop forever; it is taken as a full disk.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        p += written;
        n -= written;
    }
    return true;
}

bool write_at(int fd, uint64_t offset, const void* bytes, size_t n) { return move_to(fd, offset) && write_all(fd, bytes, n); }

// Short reads are retried for the rest; the end coming first, say 10 bytes left of 16 asked, fails
// with EIO.
bool read_at(int fd, uint64_t offset, void* bytes, size_t n) {
    if (!move_to(fd, offset)) return false;
    unsigned char* p = static_cast<unsigned char*>(bytes);
    while (n > 0) {
        size_t got = 0;
        if (!read_some(fd, p, n, &got)) return false;
        if (got == 0) {
            errno = EIO;
            return false;
        }
        p += got;
        n -= got;
    }
    return true;
}

bool seek_to(int fd, uint64_t offset) { return move_to(fd, offset); }

bool file_offset(int fd, uint64_t* offset) {
    LARGE_INTEGER none, at;
    none.QuadPart = 0;
    if (!SetFilePointerEx(handle_of(fd), none, &at, FILE_CURRENT)) return fail_with_system_error();
    *offset = static_cast<uint64_t>(at.QuadPart);
    return true;
}

// Appends to names without clearing it; a failure may leave part of the folder there.
bool list_folder(const std::string& path, std::vector<std::string>* names) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW((long_path(path) + L"\\*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return fail_with_system_error();
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string utf8;
        if (!utf8_of_checked(name, &utf8)) {
            errno = EILSEQ;
            ok = false;
            break;
        }
        names->push_back(utf8);
    } while (FindNextFileW(search, &found));
    // ERROR_NO_MORE_FILES is the normal end; any other reason is a failure, read before FindClose
    // can change the last error.
    if (ok && GetLastError() != ERROR_NO_MORE_FILES) ok = fail_with_system_error();
    FindClose(search);
    return ok;
}

bool real_path(const std::string& path, std::string* real) {
    const HANDLE handle = open_for_facts(path, false);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_system_error();
    // 32768 wide characters hold the longest path allowed; a result as large as the buffer is the
    // size needed, taken as failure.
    std::wstring final_path(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(handle, &final_path[0], static_cast<DWORD>(final_path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    const bool ok = n > 0 && n < final_path.size();
    // errno is set before CloseHandle can change the last error.
    if (!ok) fail_with_system_error();
    CloseHandle(handle);
    if (!ok) return false;
    final_path.resize(n);
    *real = utf8_of(short_form(final_path));
    return true;
}

bool is_path_separator(char c) { return c == '\\' || c == '/'; }
