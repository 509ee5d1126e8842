/*
 * Checks a payload file before it is wrapped by memory-mapping it and testing two layers. First
 * comes the container: magic, frame header, trailer, and a Zstandard frame that ends exactly at
 * the trailer. Then the archive inside the frame is walked with the shared stream reader, entry by
 * entry. The walk counts each entry into the caller's summary and demands a first entry that is a
 * top-level x86-64 DLL, at least one entry, and nothing after the end marker. check_payload_file
 * reports any failure as an error, while summarize_unchecked_payload runs the same inspection only
 * to fill the summary and ignores the verdict.
 */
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
#include "payload/archive_format.h"
#include "payload/stream_reader.h"
#include "tools/pe/pe_image.h"

namespace {

// A read-only mapping that its owner must munmap; bytes stays nullptr for an empty file.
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
    // An empty file is not mapped, since mmap refuses a zero length. bytes stays nullptr and
    // check_container then refuses the file on size.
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
    // The descriptor can be closed once mapped; the mapping stays valid until munmap.
    close(fd);
    return true;
}

// The container around the frame; on success *frame_size is the frame's.
bool check_container(const mapped_file& file, std::string* why, size_t* frame_size) {
    // A file too small to hold magic, frame header and trailer is refused with the magic's
    // message.
    if (file.size < payload_magic_size + payload_frame_header_size + payload_trailer_size ||
        !payload_has_magic(file.bytes, file.size)) {
        *why = "it does not start with the payload magic QVZ";
        return false;
    }
    if (!payload_has_frame_header(file.bytes, file.size)) {
        *why = "its frame header is not 28 B5 2F FD 00 88";
        return false;
    }
    if (!payload_has_trailer(file.bytes, file.size)) {
        *why = "it does not end with the zero byte and the count of the bytes before it";
        return false;
    }
    *frame_size = static_cast<size_t>(payload_frame_size(file.size));
    // The bytes between magic and trailer must be exactly one complete Zstandard frame. A shorter
    // measured length means stray bytes sit before the trailer.
    const size_t found = ZSTD_findFrameCompressedSize(file.bytes + payload_magic_size, *frame_size);
    if (ZSTD_isError(found) || found != *frame_size) {
        *why = "its frame is damaged or not followed exactly by the trailer";
        return false;
    }
    return true;
}

bool check_module_bytes(const std::vector<unsigned char>& module, std::string* why) {
    std::string reason;
    uint16_t machine = 0;
    if (check_pe_module({module.data(), module.size()}, &machine, &reason) != pe_ok) {
        *why = "its first entry is not the application DLL: " + reason;
        return false;
    }
    if (machine != pe_machine_x86_64) {
        *why = "its first entry is not an x86-64 DLL, which the 64-bit launcher cannot load";
        return false;
    }
    return true;
}

// What the check keeps while it walks: the first entry's bytes, to check
// it as the application module, the entry being read, the summary every
// entry is counted into, and why it refuses.
struct walk_state {
    uint64_t names_read;
    std::vector<unsigned char> module;
    std::u16string name;
    payload_summary* summary;
    std::string* why;
};

// Called for each name. It keeps the name for count_entry_size, and for every entry after the
// first it returns true unchecked. A '\\' in the first name stops the walk, and walk_archive
// returns false with this reason.
bool first_entry_is_top_level(void* context, const unit16* name) {
    walk_state* state = static_cast<walk_state*>(context);
    state->name = name;
    if (++state->names_read != 1) return true;
    for (const unit16* unit = name; *unit != 0; ++unit) {
        if (*unit == u'\\') {
            *state->why = "its first entry is inside a folder, not a top-level file";
            return false;
        }
    }
    return true;
}

bool count_entry_size(void* context, uint64_t size) {
    walk_state* state = static_cast<walk_state*>(context);
    count_entry(state->summary, state->name, size);
    return true;
}

bool keep_first_entry_bytes(void* context, const unsigned char* bytes, size_t n) {
    walk_state* state = static_cast<walk_state*>(context);
    // Only the first entry's bytes are gathered, across however many pieces they arrive in; later
    // entries stream through unkept.
    if (state->names_read == 1) state->module.insert(state->module.end(), bytes, bytes + n);
    return true;
}

bool first_entry_is_module(void* context) {
    walk_state* state = static_cast<walk_state*>(context);
    // For the first entry the gathered bytes are checked as a PE module; for any other entry it
    // passes.
    return state->names_read != 1 || check_module_bytes(state->module, state->why);
}

// Walks the archive as the launcher does, up to the end marker, then
// insists that nothing follows it. Each entry met is counted into summary.
bool walk_archive(stream_reader* reader, payload_summary* summary, std::string* why) {
    walk_state state = {0, {}, {}, summary, why};
    const archive_visitor visitor = {first_entry_is_top_level, count_entry_size, keep_first_entry_bytes,
                                     first_entry_is_module, &state};
    // One 1 MiB buffer, reused for every piece of every entry's contents.
    std::vector<unsigned char> piece(1 << 20);
    const archive_walk_outcome outcome = archive_walk(reader, &visitor, piece.data(), piece.size());
    // outcome.entry is zero-based, so the message counts from 1.
    const std::string entry = "entry " + std::to_string(outcome.entry + 1);
    switch (outcome.result) {
        // A callback refused, and it has already set why.
        case archive_walk_stopped: return false;
        case archive_walk_bad_name: *why = entry + " has an unreadable or unsafe name"; return false;
        case archive_walk_no_size: *why = entry + " has no size"; return false;
        case archive_walk_cut_contents: *why = entry + " is cut short or damaged"; return false;
        case archive_walk_end: break;
    }
    // An end marker before any entry means an empty archive, which is refused.
    if (outcome.entry == 0) {
        *why = "its archive holds no entry";
        return false;
    }
    unsigned char extra;
    // After the end marker, a 1-byte read must report truncation. Reading a byte, or any other
    // result, counts as trailing data in the frame.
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
    if (!stream_reader_open(&reader, file.bytes + payload_magic_size, frame_size)) {
        *why = "out of memory";
        return false;
    }
    const bool ok = walk_archive(&reader, summary, why);
    stream_reader_close(&reader);
    return ok;
}

// False (reported) only when the file can't be read; *whole says whether it
// passed every check.
bool inspect_payload_file(const std::string& path, payload_summary* summary, bool* whole, std::string* why) {
    mapped_file file;
    if (!map_file(path, &file)) return false;
    *whole = inspect_mapped(file, summary, why);
    // Unmapped whether the checks passed or not; an empty file has no mapping to release.
    if (file.bytes != nullptr) munmap(const_cast<unsigned char*>(file.bytes), file.size);
    return true;
}

}  // namespace

bool check_payload_file(const std::string& path, payload_summary* summary) {
    std::string why;
    bool whole = false;
    // A read failure was already reported by map_file; a failed check is reported here with its
    // reason.
    if (!inspect_payload_file(path, summary, &whole, &why)) return false;
    if (!whole) report_error("%s is not a payload ombrix-pack can wrap: %s", printable_path(path).c_str(), why.c_str());
    return whole;
}

bool summarize_unchecked_payload(const std::string& path, payload_summary* summary) {
    std::string why;
    bool whole = false;
    // Fails only when the file cannot be read. why and whole are dropped, so a damaged payload
    // still yields whatever the walk counted before it stopped.
    return inspect_payload_file(path, summary, &whole, &why);
}
