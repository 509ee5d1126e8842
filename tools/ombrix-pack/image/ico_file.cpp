/*
 * Parses an .ico file into icon resources. It first runs the same header and directory checks as
 * the icon check. Each image's bytes are then copied into images in file order, while the group
 * directory grows from the file's 6-byte header plus one 14-byte entry per image. Entries are
 * numbered from 1, so the image at index i in the vector is RT_ICON id i+1.
 */
#include "ombrix-pack/image/ico_file.h"

#include "ombrix-pack/common/le_bytes.h"

namespace {

const size_t ico_header_size = 6;
const size_t ico_entry_size = 16;

uint32_t le_at(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The group entry copies the file's entry but for its last field, the
// image's offset, which becomes the RT_ICON id. A zero plane count becomes
// 1 and a zero bit count the bits the color count needs, as the resource
// compiler has it.
void append_group_entry(std::string* group, const std::string& bytes, size_t entry, uint16_t id) {
    const uint32_t colors = static_cast<unsigned char>(bytes[entry + 2]);
    uint32_t planes = le_at(bytes, entry + 4, 2), bits = le_at(bytes, entry + 6, 2);
    if (planes == 0) planes = 1;
    // Finds the smallest bit count whose 2^bits reaches the color count: 16 colors give 4, and 0
    // or 1 color gives 0.
    if (bits == 0)
        while ((1u << bits) < colors) ++bits;
    // Width, height, color count and reserved byte are copied as they are.
    group->append(bytes, entry, 4);
    append_le(group, planes, 2);
    append_le(group, bits, 2);
    append_le(group, le_at(bytes, entry + 8, 4), 4);
    append_le(group, id, 2);
}

}  // namespace

bool read_ico(const std::string& bytes, icon_resources* icons, std::string* why) {
    if (bytes.size() < ico_header_size || le_at(bytes, 0, 2) != 0 || le_at(bytes, 2, 2) != 1) {
        *why = "it is not an .ico file (no icon directory header)";
        return false;
    }
    const uint32_t count = le_at(bytes, 4, 2);
    if (count == 0) {
        *why = "its icon directory lists no image";
        return false;
    }
    const uint64_t directory_end = ico_header_size + uint64_t(count) * ico_entry_size;
    if (bytes.size() < directory_end) {
        *why = "its icon directory is cut short";
        return false;
    }
    // Reset here so nothing from an earlier call remains; a later failure in the loop leaves icons
    // partly filled.
    icons->images.clear();
    icons->group.assign(bytes, 0, ico_header_size);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ico_header_size + size_t(i) * ico_entry_size;
        const uint64_t size = le_at(bytes, entry + 8, 4), offset = le_at(bytes, entry + 12, 4);
        if (size == 0 || offset < directory_end || offset + size > bytes.size()) {
            *why = "image " + std::to_string(i + 1) + " lies outside the file";
            return false;
        }
        icons->images.push_back(bytes.substr(offset, size));
        // count comes from a 16-bit field, so i+1 never exceeds the 16-bit id.
        append_group_entry(&icons->group, bytes, entry, static_cast<uint16_t>(i + 1));
    }
    return true;
}
