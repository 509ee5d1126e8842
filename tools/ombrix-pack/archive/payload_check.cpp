#include "ombrix-pack/archive/payload_check.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "ombrix-pack/archive/payload_summary.h"
#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_view.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/inputs/pe_module_check.h"
#include "payload/archive_format.h"
#include "payload/stream_reader.h"
#include "tools/pe/pe_image.h"

namespace {

// The frame is read in pieces of this size: memory stays the same however
// large the payload.
const size_t frame_piece_size = 1 << 20;

// A payload file open for the walk: the frame lies in [frame_start,
// frame_end), read piece by piece into the stream reader.
struct payload_file {
    int fd = -1;
    uint64_t size = 0;
    uint64_t frame_end = 0;
    uint64_t next = 0;  // the offset of the next piece
    std::vector<unsigned char> piece;
    int read_error = 0;
};

void refill_from_file(void* context, ZSTD_inBuffer* input) {
    payload_file* file = static_cast<payload_file*>(context);
    const uint64_t left = file->frame_end - file->next;
    const size_t n = static_cast<size_t>(left < file->piece.size() ? left : file->piece.size());
    *input = {file->piece.data(), 0, 0};
    if (n == 0 || file->read_error != 0) return;
    if (!read_at(file->fd, file->next, file->piece.data(), n)) {
        file->read_error = errno;
        return;
    }
    input->size = n;
    file->next += n;
}

bool open_payload_file(const std::string& path, payload_file* file) {
    const std::string shown = printable_path(path);
    file->fd = open_for_reading(path);
    file_facts facts;
    if (file->fd < 0 || !open_file_facts(file->fd, &facts)) {
        report_error("cannot read the payload %s: %s", shown.c_str(), strerror(errno));
        return false;
    }
    if (facts.kind != file_regular) {
        report_error("the payload %s is not a regular file", shown.c_str());
        return false;
    }
    file->size = facts.size;
    file->piece.resize(frame_piece_size);
    return true;
}

// The container around the frame, from its first and last bytes.
bool check_container(payload_file* file, std::string* why) {
    unsigned char head[payload_magic_size + payload_frame_header_size], tail[payload_trailer_size];
    if (file->size < sizeof head + sizeof tail || !read_at(file->fd, 0, head, sizeof head) ||
        !payload_has_magic(head, sizeof head)) {
        *why = "it does not start with the payload magic QVZ";
        return false;
    }
    if (!payload_has_frame_header(head, sizeof head)) {
        *why = "its frame header is not 28 B5 2F FD 00 88";
        return false;
    }
    if (!read_at(file->fd, file->size - sizeof tail, tail, sizeof tail) || !payload_trailer_fits(tail, file->size)) {
        *why = "it does not end with the zero byte and the count of the bytes before it";
        return false;
    }
    file->next = payload_magic_size;
    file->frame_end = file->size - payload_trailer_size;
    return true;
}

// The first entry, kept aside in a file of its own to be checked as the
// application module without holding it in memory.
bool check_module_file(int fd, uint64_t size, std::string* why) {
    file_view view;
    std::string reason;
    if (!open_fd_view(fd, size, &view, &reason)) {
        *why = "its first entry cannot be kept aside to be checked: " + reason;
        return false;
    }
    uint16_t machine = 0;
    const pe_check_result result = check_pe_module(view.bytes, &machine, &reason);
    close_file_view(&view);
    if (result != pe_ok) {
        *why = "its first entry is not the application DLL: " + reason;
        return false;
    }
    if (machine != pe_machine_x86_64) {
        *why = "its first entry is not an x86-64 DLL, which the 64-bit launcher cannot load";
        return false;
    }
    return true;
}

// What the check keeps while it walks: the first entry's file, to check
// it as the application module, the entry being read, the summary every
// entry is counted into, and why it refuses.
struct walk_state {
    uint64_t names_read;
    int module_fd;
    uint64_t module_size;
    std::u16string name;
    payload_summary* summary;
    std::string* why;
};

bool first_entry_is_top_level(void* context, const unit16* name) {
    walk_state* state = static_cast<walk_state*>(context);
    state->name = as_char16(name);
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
    if (state->names_read != 1) return true;
    if (!write_at(state->module_fd, state->module_size, bytes, n)) {
        *state->why = std::string("its first entry cannot be kept aside to be checked: ") + strerror(errno);
        return false;
    }
    state->module_size += n;
    return true;
}

bool first_entry_is_module(void* context) {
    walk_state* state = static_cast<walk_state*>(context);
    return state->names_read != 1 || check_module_file(state->module_fd, state->module_size, state->why);
}

// The frame ran out before the archive did, or ended where the trailer
// does not begin.
bool frame_cut(const stream_reader& reader, const payload_file& file) {
    return !reader.frame_ended && reader.input.pos >= reader.input.size && file.next == file.frame_end;
}

// Walks the archive as the launcher does, up to the end marker, then
// insists that nothing follows it and that the frame ends exactly where the
// trailer begins. Each entry met is counted into summary.
bool walk_archive(stream_reader* reader, const payload_file& file, int module_fd, payload_summary* summary,
                  std::string* why) {
    walk_state state = {0, module_fd, 0, {}, summary, why};
    const archive_visitor visitor = {first_entry_is_top_level, count_entry_size, keep_first_entry_bytes,
                                     first_entry_is_module, nullptr, &state};
    std::vector<unsigned char> piece(1 << 20);
    const archive_walk_outcome outcome = archive_walk(reader, &visitor, piece.data(), piece.size());
    const std::string entry = "entry " + std::to_string(outcome.entry + 1);
    if (outcome.result != archive_walk_end && outcome.result != archive_walk_stopped && frame_cut(*reader, file)) {
        *why = "its frame is cut short before its archive ends (in " + entry + ")";
        return false;
    }
    switch (outcome.result) {
        case archive_walk_stopped: return false;
        case archive_walk_bad_name: *why = entry + " has an unreadable or unsafe name"; return false;
        case archive_walk_no_size: *why = entry + " has no size"; return false;
        case archive_walk_cut_contents: *why = entry + " is cut short or damaged"; return false;
        case archive_walk_end: break;
    }
    if (outcome.entry == 0) {
        *why = "its archive holds no entry";
        return false;
    }
    unsigned char extra;
    switch (stream_reader_read(reader, &extra, 1)) {
        case stream_read_ok: *why = "data follows the end marker inside its frame"; return false;
        case stream_read_decode_error:
            *why = "its frame is damaged or not followed exactly by the trailer";
            return false;
        case stream_read_truncated: break;
    }
    if (!reader->frame_ended || file.next != file.frame_end) {
        *why = "its frame is cut short or not followed exactly by the trailer";
        return false;
    }
    return true;
}

// False (reported) only when the file can't be read; *whole says whether it
// passed every check.
bool inspect_payload_file(const std::string& path, payload_summary* summary, bool* whole, std::string* why) {
    payload_file file;
    if (!open_payload_file(path, &file)) {
        close_file(file.fd);
        return false;
    }
    *whole = false;
    bool readable = true;
    if (check_container(&file, why)) {
        stream_reader reader;
        const int module_fd = open_scratch_file();
        if (module_fd < 0) {
            report_error("cannot create a scratch file for the payload's first entry: %s", strerror(errno));
            readable = false;
        } else if (stream_reader_open(&reader, nullptr, 0)) {
            reader.refill = refill_from_file;
            reader.refill_context = &file;
            *whole = walk_archive(&reader, file, module_fd, summary, why);
            stream_reader_close(&reader);
        } else {
            *why = "out of memory";
        }
        close_file(module_fd);
        if (file.read_error != 0) {
            report_error("cannot read the payload %s: %s", printable_path(path).c_str(), strerror(file.read_error));
            readable = false;
        }
    }
    close_file(file.fd);
    return readable;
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
