/*
 * Builds a PE resource section from a sorted list of entries, and lists the entries an image
 * carries. group_entries folds consecutive entries into type and id groups. resource_section first
 * computes each directory's offset and each data block's aligned offset. It then writes the root
 * directory, each type directory followed by its ids' language directories, the data entries and
 * the data. Directory entries point at subdirectories by section-relative offset with the
 * subdirectory bit set. They point at data entries by plain offset, while the data entries hold
 * rva-based addresses.
 */
#include "ombrix-pack/image/resource_section.h"

#include "ombrix-pack/common/le_bytes.h"
#include "resources/splash_picture.h"
#include "base/pe_format.h"

namespace {

const size_t data_alignment = 8;

struct id_group {
    uint16_t id;
    std::vector<size_t> entries;  // indexes of the languages under it
};

struct type_group {
    uint16_t type;
    std::vector<id_group> ids;
};

// Groups only adjacent entries, so the input must be sorted by type, then id: types 3, 3, 14, 3
// would give three type groups, two of them for type 3.
std::vector<type_group> group_entries(const std::vector<resource_entry>& entries) {
    std::vector<type_group> types;
    for (size_t i = 0; i < entries.size(); ++i) {
        const resource_entry& entry = entries[i];
        if (types.empty() || types.back().type != entry.type) types.push_back({entry.type, {}});
        std::vector<id_group>& ids = types.back().ids;
        if (ids.empty() || ids.back().id != entry.id) ids.push_back({entry.id, {}});
        ids.back().entries.push_back(i);
    }
    return types;
}

// A directory of numbered entries only, no time stamp and version 0.
void append_directory(std::string* out, size_t count) {
    const size_t at = out->size();
    out->resize(at + resource_directory_size, '\0');
    put_le(out, at + resource_directory_numbered_count, count, 2);
}

void append_directory_entry(std::string* out, uint32_t id, uint32_t target) {
    const size_t at = out->size();
    out->resize(at + resource_entry_size, '\0');
    put_le(out, at + resource_entry_id, id, 4);
    put_le(out, at + resource_entry_target, target, 4);
}

void append_data_entry(std::string* out, uint32_t address, size_t size) {
    const size_t at = out->size();
    out->resize(at + resource_data_entry_size, '\0');  // the code page and the reserved field stay 0
    put_le(out, at + resource_data_address, address, 4);
    put_le(out, at + resource_data_size, size, 4);
}

}  // namespace

// Entries are pushed in ascending type number (RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION,
// RT_MANIFEST), the order resource_section's grouping needs.
std::vector<resource_entry> image_resources(const icon_resources& icons, const std::string& splash,
                                            const std::string& version, const std::string& manifest) {
    std::vector<resource_entry> entries;
    // Icon ids run 1..n in images order, the ids take_icons writes into the group.
    for (size_t i = 0; i < icons.images.size(); ++i)
        entries.push_back({resource_icon, static_cast<uint16_t>(i + 1), 0, icons.images[i]});
    if (!splash.empty()) entries.push_back({resource_rcdata, OMBRIX_SPLASH_RESOURCE_ID, 0, splash});
    if (!icons.images.empty()) entries.push_back({resource_group_icon, 1, 0, icons.group});
    // Version and manifest are added even when their data is empty.
    entries.push_back({resource_version, 1, 0, version});
    entries.push_back({resource_manifest, 1, 0, manifest});
    return entries;
}

std::string resource_section(const std::vector<resource_entry>& entries, uint32_t rva) {
    const std::vector<type_group> types = group_entries(entries);
    // Where each directory goes: the root, then each type's directory
    // followed by the language directories of its ids.
    size_t directories_end = resource_directory_size + types.size() * resource_entry_size;
    // id_at is flat across all types, in the order the writing loop below visits ids.
    std::vector<size_t> type_at, id_at;
    for (const type_group& type : types) {
        type_at.push_back(directories_end);
        directories_end += resource_directory_size + type.ids.size() * resource_entry_size;
        for (const id_group& id : type.ids) {
            id_at.push_back(directories_end);
            directories_end += resource_directory_size + id.entries.size() * resource_entry_size;
        }
    }
    const size_t data_entries_at = directories_end;
    std::vector<size_t> data_at;
    // One fixed data-entry slot per entry, in entries order, so entry i's slot is at
    // data_entries_at + i * resource_data_entry_size; each data block after the slots is aligned
    // to 8.
    size_t end = data_entries_at + entries.size() * resource_data_entry_size;
    for (const resource_entry& entry : entries) {
        end = align_up(end, data_alignment);
        data_at.push_back(end);
        end += entry.data.size();
    }

    std::string out;
    append_directory(&out, types.size());
    for (size_t t = 0; t < types.size(); ++t)
        append_directory_entry(&out, types[t].type, resource_subdirectory_bit | type_at[t]);
    // next_id walks id_at in step with the layout loop above, so each id entry points at the
    // directory computed for it.
    size_t next_id = 0;
    for (const type_group& type : types) {
        append_directory(&out, type.ids.size());
        for (size_t i = 0; i < type.ids.size(); ++i)
            append_directory_entry(&out, type.ids[i].id, resource_subdirectory_bit | id_at[next_id + i]);
        for (const id_group& id : type.ids) {
            append_directory(&out, id.entries.size());
            for (size_t index : id.entries)
                append_directory_entry(&out, entries[index].language,
                                       static_cast<uint32_t>(data_entries_at + index * resource_data_entry_size));
        }
        next_id += type.ids.size();
    }
    for (size_t i = 0; i < entries.size(); ++i)
        append_data_entry(&out, static_cast<uint32_t>(rva + data_at[i]), entries[i].data.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Pads from the same lengths and with the same alignment as the layout pass, so each block
        // lands at its data_at offset.
        pad_to(&out, data_alignment);
        out += entries[i].data;
    }
    // Makes the length a multiple of 8 even when the last block is not.
    pad_to(&out, data_alignment);
    return out;
}
