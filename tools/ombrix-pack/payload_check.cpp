#include "ombrix-pack/payload_check.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <zstd.h>

#include "ombrix-pack/payload_summary.h"
#include "ombrix-pack/pe_module_check.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"
#include "payload/archive_name.h"
#include "payload/stream_reader.h"

namespace {

const unsigned char payload_magic[3] = {'Q', 'V', 'Z'};
const unsigned char frame_start[6] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x88};
const size_t trailer_size = 9;  // the zero byte and the u64 count

struct mapped_file {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
};

bool map_file(const std::string& path, mapped_file* file) {
    const std::string shown = printable_path(path);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        report_error("cannot read the payload %s: %s", shown.c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        report_error("the payload %s is not a regular file", shown.c_str());
        return false;
    }
    file->size = static_cast<size_t>(info.st_size);
    if (file->size > 0) {
        void* view = mmap(nullptr, file->size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (view == MAP_FAILED) {
            report_error("cannot read the payload %s: %s", shown.c_str(), strerror(errno));
            close(fd);
            return false;
        }
        file->bytes = static_cast<const unsigned char*>(view);
    }
    close(fd);
    return true;
}

uint64_t get_u64(const unsigned char* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// The container around the frame; on success *frame_size is the frame's.
bool check_container(const mapped_file& file, std::string* why, size_t* frame_size) {
    if (file.size < sizeof payload_magic + sizeof frame_start + trailer_size ||
        memcmp(file.bytes, payload_magic, sizeof payload_magic) != 0) {
        *why = "it does not start with the payload magic QVZ";
        return false;
    }
    if (memcmp(file.bytes + sizeof payload_magic, frame_start, sizeof frame_start) != 0) {
        *why = "its frame header is not 28 B5 2F FD 00 88";
        return false;
    }
    const unsigned char* trailer = file.bytes + file.size - trailer_size;
    if (trailer[0] != 0 || get_u64(trailer + 1) != file.size - 8) {
        *why = "it does not end with the zero byte and the count of the bytes before it";
        return false;
    }
    *frame_size = file.size - sizeof payload_magic - trailer_size;
    const size_t found = ZSTD_findFrameCompressedSize(file.bytes + sizeof payload_magic, *frame_size);
    if (ZSTD_isError(found) || found != *frame_size) {
        *why = "its frame is damaged or not followed exactly by the trailer";
        return false;
    }
    return true;
}

bool check_module_bytes(const std::vector<unsigned char>& module, std::string* why) {
    struct buffer_view {
        static bool read(void* context, uint64_t offset, void* destination, size_t n) {
            const auto* bytes = static_cast<const std::vector<unsigned char>*>(context);
            if (offset > bytes->size() || bytes->size() - offset < n) return false;
            memcpy(destination, bytes->data() + offset, n);
            return true;
        }
    };
    byte_source source = {buffer_view::read, const_cast<std::vector<unsigned char>*>(&module), module.size()};
    std::string reason;
    if (check_pe_module(source, &reason) != pe_ok) {
        *why = "its first entry is not the application DLL: " + reason;
        return false;
    }
    uint16_t machine = 0;
    if (!read_pe_machine(source, &machine) || machine != pe_machine_x86_64) {
        *why = "its first entry is not an x86-64 DLL, which the 64-bit launcher cannot load";
        return false;
    }
    return true;
}

// Walks the archive: names, sizes and contents up to the end marker, each
// entry counted into summary as it is met. The first entry's bytes are kept
// to check it as the application module.
bool walk_archive(stream_reader* reader, payload_summary* summary, std::string* why) {
    unit16 name[entry_name_capacity];
    std::vector<unsigned char> module;
    std::vector<unsigned char> piece(1 << 20);
    for (uint64_t index = 0;; ++index) {
        const archive_name_result named = archive_read_name(reader, name);
        if (named == archive_name_end) {
            if (index == 0) {
                *why = "its archive holds no entry";
                return false;
            }
            break;
        }
        if (named == archive_name_bad) {
            *why = "entry " + std::to_string(index + 1) + " has an unreadable or unsafe name";
            return false;
        }
        if (index == 0) {
            for (const unit16* unit = name; *unit != 0; ++unit) {
                if (*unit == u'\\') {
                    *why = "its first entry is inside a folder, not a top-level file";
                    return false;
                }
            }
        }
        unsigned char size_bytes[8];
        if (stream_reader_read(reader, size_bytes, sizeof size_bytes) != stream_read_ok) {
            *why = "entry " + std::to_string(index + 1) + " has no size";
            return false;
        }
        uint64_t size = get_u64(size_bytes);
        count_entry(summary, name, size);
        while (size > 0) {
            const size_t n = size < piece.size() ? static_cast<size_t>(size) : piece.size();
            if (stream_reader_read(reader, piece.data(), n) != stream_read_ok) {
                *why = "entry " + std::to_string(index + 1) + " is cut short or damaged";
                return false;
            }
            if (index == 0) module.insert(module.end(), piece.begin(), piece.begin() + n);
            size -= n;
        }
        if (index == 0 && !check_module_bytes(module, why)) return false;
    }
    unsigned char extra;
    if (stream_reader_read(reader, &extra, 1) != stream_read_truncated) {
        *why = "data follows the end marker inside its frame";
        return false;
    }
    return true;
}

// The container's check and the archive's walk, over a mapped file.
bool inspect_mapped(const mapped_file& file, payload_summary* summary, std::string* why) {
    size_t frame_size = 0;
    if (!check_container(file, why, &frame_size)) return false;
    stream_reader reader;
    if (!stream_reader_open(&reader, file.bytes + sizeof payload_magic, frame_size)) {
        *why = "out of memory";
        return false;
    }
    const bool ok = walk_archive(&reader, summary, why);
    stream_reader_close(&reader);
    return ok;
}

// false (reported) only when the file can't be read; *whole says whether it
// passed every check.
bool inspect_payload_file(const std::string& path, payload_summary* summary, bool* whole, std::string* why) {
    mapped_file file;
    if (!map_file(path, &file)) return false;
    *whole = inspect_mapped(file, summary, why);
    if (file.bytes != nullptr) munmap(const_cast<unsigned char*>(file.bytes), file.size);
    return true;
}

}  // namespace

bool check_payload_file(const std::string& path, payload_summary* summary) {
    std::string why;
    bool whole = false;
    if (!inspect_payload_file(path, summary, &whole, &why)) return false;
    if (!whole) report_error("%s is not a payload ombrix-pack can wrap: %s", printable_path(path).c_str(), why.c_str());
    return whole;
}

bool summarize_unchecked_payload(const std::string& path, payload_summary* summary) {
    std::string why;
    bool whole = false;
    return inspect_payload_file(path, summary, &whole, &why);
}
