/*
 * Builds the runner entry. It reads the kit's runner image, finds the zero-filled room the image
 * exports, writes the program's name there as little-endian UTF-16 units and recomputes the PE
 * checksum. find_room turns the export's RVA into a file offset. renew_checksum runs only after
 * the name is written, because the checksum covers every byte. The finished bytes stay in memory
 * in the entry.
 */
#include "ombrix-pack/inputs/runner_entry.h"

#include "ombrix-pack/common/le_bytes.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_io.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/report.h"
#include "resources/runner_program.h"
#include "tools/pe/pe_checksum.h"
#include "tools/pe/pe_exports.h"
#include "tools/pe/pe_image.h"

namespace {

// The room counts UTF-16 units, two bytes each.
const size_t room_bytes = 2 * OMBRIX_RUNNER_PROGRAM_ROOM;

// Where the room lies in the file; false, with *why, when it is not there
// whole, or not empty.
bool find_room(const std::string& bytes, const pe_image& image, size_t* at, std::string* why) {
    const byte_view file = {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    uint32_t rva = 0;
    byte_view room;
    if (!find_pe_export_address(file, image, OMBRIX_RUNNER_PROGRAM_EXPORT, &rva) ||
        !view_at_rva(file, image, rva, room_bytes, &room)) {
        *why = "it exports no room " OMBRIX_RUNNER_PROGRAM_EXPORT " inside the file";
        return false;
    }
    // Every byte must be zero. The unwritten tail then ends the name, and a runner that already
    // holds a name is refused.
    for (size_t i = 0; i < room.size; ++i) {
        if (room.data[i] == 0) continue;
        *why = "its room " OMBRIX_RUNNER_PROGRAM_EXPORT " is not empty";
        return false;
    }
    *at = static_cast<size_t>(room.data - file.data);
    return true;
}

// The optional header's checksum made right for the bytes, where the
// image carries one.
void renew_checksum(std::string* bytes, const pe_image& image) {
    // An image whose checksum is zero carries none, and it is left that way.
    if (image.checksum == 0) return;
    // The field is zeroed before summing so its old value does not enter the sum, then overwritten
    // with the new value.
    const uint64_t field = image.optional_header + optional_checksum;
    put_le(bytes, field, 0, 4);
    pe_checksum checksum;
    checksum_add(&checksum, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    put_le(bytes, field, checksum_value(checksum), 4);
}

}  // namespace

bool make_runner_entry(const std::string& kit, const std::u16string& program_name, pack_entry* entry,
                       pack_inputs* inputs) {
    const std::string path = join_path(kit, OMBRIX_RUNNER_FILE);
    std::string bytes, why;
    if (!record_input_file(path, "the kit file", inputs)) return false;
    if (!read_whole_file(path, &bytes, &why)) {
        report_error("cannot read the kit file %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    pe_image image;
    size_t at = 0;
    const byte_view file = {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    if (parse_pe_image(file, &image, &why) != pe_parsed || !find_room(bytes, image, &at, &why)) {
        report_error("the kit's %s cannot be used: %s", OMBRIX_RUNNER_FILE, why.c_str());
        return false;
    }
    // The name must be strictly shorter than the room. With ROOM units there would be no zero unit
    // left to end it.
    if (program_name.size() >= OMBRIX_RUNNER_PROGRAM_ROOM) {
        report_error("the program's name is %s UTF-16 units long; the runner takes at most %d",
                     std::to_string(program_name.size()).c_str(), OMBRIX_RUNNER_PROGRAM_ROOM - 1);
        return false;
    }
    // Only the name's units are written; the zeros after them, guaranteed by find_room, end the
    // name.
    for (size_t i = 0; i < program_name.size(); ++i) put_le(&bytes, at + 2 * i, program_name[i], 2);
    renew_checksum(&bytes, image);
    entry->name = entry->file_name = u"" OMBRIX_RUNNER_FILE;
    entry->directories.clear();
    entry->path = path;
    entry->size = bytes.size();
    // The identity of the file record_input_file just added, which is the last one in
    // inputs->files.
    entry->identity = inputs->files.back().identity;
    entry->content = bytes;
    entry->in_memory = true;
    return true;
}
