/*
 * Opens a program's file, parses its PE image and fills a program_look with its subsystem and,
 * from the flat list of resource leaves that read_resource_leaves returns, the first icon group
 * with its icons, the first version record with its texts and file version, and the manifest with
 * id 1. The helpers each scan that list on their own and write into a scratch program_look. The
 * scratch replaces *look only when the leaves, the icons and the version all read, so a resource
 * failure changes only look->console. Resource failures are warnings and still return true; only
 * an unreadable file or image returns false.
 */
#include "ombrix-pack/image/program_look.h"

#include <vector>

#include "ombrix-pack/common/le_bytes.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_view.h"
#include "ombrix-pack/host/report.h"
#include "tools/pe/icon_group.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/pe_resources.h"
#include "tools/pe/version_record.h"

namespace {

// The PE subsystem value for a console program; any other value leaves console false.
const uint16_t subsystem_console = 3;
// The manifest the loader reads from a program.
const uint32_t process_manifest_id = 1;
// A group entry: the icon's 12 bytes of directory, then its RT_ICON id.
const size_t group_header_size = 6;
const size_t group_entry_size = 14;
const size_t group_entry_id = 12;

bool is_type(const resource_leaf& leaf, uint32_t type) { return leaf.type.is_number && leaf.type.number == type; }

std::string bytes_of(byte_view view) { return std::string(reinterpret_cast<const char*>(view.data), view.size); }

// Returns the first leaf of the numbered type in list order, or null; leaves whose type is a name
// never match.
const resource_leaf* first_of_type(const std::vector<resource_leaf>& leaves, uint32_t type) {
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, type)) return &leaf;
    return nullptr;
}

// Only icons with numbered names match, and when several share the id the first in list order
// wins.
const resource_leaf* icon_of_id(const std::vector<resource_leaf>& leaves, uint32_t id) {
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, resource_icon) && leaf.name.is_number && leaf.name.number == id) return &leaf;
    return nullptr;
}

// The first group and the icons it names, the ids renumbered from 1 in
// the group's order, as an .ico file gives them.
bool take_icons(const std::vector<resource_leaf>& leaves, icon_resources* icons, std::string* why) {
    const resource_leaf* group = first_of_type(leaves, resource_group_icon);
    // A program without a group is not an error: icons stays empty, and image_resources then emits
    // no RT_ICON or RT_GROUP_ICON.
    if (group == nullptr) return true;
    std::vector<icon_group_entry> entries;
    if (!parse_icon_group(group->data, &entries, why)) return false;
    // Keeps only the header and the parsed entries and drops any bytes after them; for 3 entries
    // that is 6 + 3 * 14 = 48 bytes.
    icons->group = bytes_of(group->data).substr(0, group_header_size + entries.size() * group_entry_size);
    for (size_t i = 0; i < entries.size(); ++i) {
        const resource_leaf* icon = icon_of_id(leaves, entries[i].icon_id);
        if (icon == nullptr) {
            *why = "its icon group names icon " + std::to_string(entries[i].icon_id) + ", which it does not hold";
            return false;
        }
        icons->images.push_back(bytes_of(icon->data));
        // Rewrites entry i's id as i + 1 in 2 bytes, matching image_resources, which stores
        // images[i] as RT_ICON i + 1; for i = 1 the write lands at byte 6 + 14 + 12 = 32.
        put_le(&icons->group, group_header_size + i * group_entry_size + group_entry_id, i + 1, 2);
    }
    return true;
}

// The record whole, and the texts and numbers the image's own texts take:
// the first string table's, which the version record of this packer
// writes too.
bool take_version(const std::vector<resource_leaf>& leaves, program_look* look, std::string* why) {
    const resource_leaf* leaf = first_of_type(leaves, resource_version);
    if (leaf == nullptr) return true;
    version_record record;
    if (!parse_version_record(leaf->data, &record, why)) return false;
    look->version = bytes_of(leaf->data);
    // Strings count only when they share the first string's table; with no strings the loop does
    // nothing and the texts stay as they were.
    const std::string table = record.strings.empty() ? "" : record.strings.front().table;
    for (const version_string& text : record.strings) {
        if (text.table != table) continue;
        // A key repeated in that table overwrites the earlier value.
        if (text.key == "CompanyName") look->company = text.value;
        if (text.key == "ProductName") look->product = text.value;
        if (text.key == "InternalName") look->internal_name = text.value;
    }
    if (record.has_fixed) {
        look->has_version_numbers = true;
        const uint32_t halves[2] = {record.file_ms, record.file_ls};
        // Splits the two 32-bit halves into four 16-bit parts, high half first: file_ms 0x00020001
        // and file_ls 0x00030004 give 2, 1, 3, 4.
        for (int i = 0; i < 4; ++i) look->version_numbers[i] = static_cast<uint16_t>(halves[i / 2] >> (i % 2 ? 0 : 16));
    }
    return true;
}

void take_manifest(const std::vector<resource_leaf>& leaves, program_look* look) {
    for (const resource_leaf& leaf : leaves) {
        // Only RT_MANIFEST with the number 1 as its name counts; the first such leaf is taken, and
        // others, such as id 2, are ignored.
        if (!is_type(leaf, resource_manifest) || !leaf.name.is_number || leaf.name.number != process_manifest_id)
            continue;
        look->manifest = bytes_of(leaf.data);
        return;
    }
}

}  // namespace

bool read_program_look(const std::string& path, program_look* look) {
    file_view view;
    std::string why;
    pe_image image;
    // close_file_view runs on this path too, which covers a file that opened but did not parse as
    // an image.
    if (!open_file_view(path, &view, &why) || parse_pe_image(view.bytes, &image, &why) != pe_parsed) {
        close_file_view(&view);
        report_error("cannot read the program %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    look->console = image.subsystem == subsystem_console;
    std::vector<resource_leaf> leaves;
    // Scratch copy, so that a failure in a later step cannot leave *look half filled.
    program_look resources;
    resources.console = look->console;
    // The && chain stops at the first failing step, and that step has set why.
    if (read_resource_leaves(view.bytes, image, &leaves, &why) && take_icons(leaves, &resources.icons, &why) &&
        take_version(leaves, &resources, &why)) {
        take_manifest(leaves, &resources);
        *look = resources;
    } else {
        // Still a success: the caller goes on, and the kit's parts stand in.
        report_warning("cannot read the resources of the program %s: %s; the executable gets the kit's icon, "
                       "its own version record and the kit's manifest",
                       printable_path(path).c_str(), why.c_str());
    }
    close_file_view(&view);
    return true;
}
