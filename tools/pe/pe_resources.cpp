/*
 * Flattens a PE image's resource tree into a list of leaves, one per data entry.
 * read_resource_leaves finds the tree in the section data. read_level then recurses through the
 * three levels (type, name, language), filling one shared resource_leaf path as it descends and
 * appending a copy at each data entry. The walk struct carries the file, the image, the tree and
 * the outputs through the recursion, and every offset it reads is relative to the tree's root.
 */
#include "tools/pe/pe_resources.h"

#include "tools/pe/utf16_units.h"

namespace {

// Subdirectories may be shared, so the leaf count is not bounded by the
// section size; this cap keeps a crafted tree from exploding.
const size_t most_leaves = 65536;
const uint32_t high_bit = resource_subdirectory_bit;  // also marks a name, not an id

struct walk {
    byte_view file;
    const pe_image* image;
    byte_view tree;
    std::vector<resource_leaf>* leaves;
    std::string* error;
};

bool fail(walk& w, const char* text) {
    *w.error = text;
    return false;
}

bool read_key(walk& w, uint32_t raw, resource_key* key) {
    // When the high bit is clear, raw itself is the id. When it is set, the low bits are a tree
    // offset to a 16-bit unit count followed by that many UTF-16LE units; a count of 3 reads 6
    // bytes from at + 2.
    key->is_number = (raw & high_bit) == 0;
    key->number = raw;
    key->text.clear();
    if (key->is_number) return true;
    uint32_t at = raw & ~high_bit;
    uint16_t length;
    byte_view units;
    if (!read_u16(w.tree, at, &length) || !sub_view(w.tree, (uint64_t)at + 2, (uint64_t)length * 2, &units))
        return fail(w, "resource name outside the resource section");
    key->text = utf16le_to_utf8(units);
    return true;
}

bool read_level(walk& w, uint32_t offset, int level, resource_leaf* path) {
    uint16_t named, numbered;
    if (!read_u16(w.tree, (uint64_t)offset + resource_directory_named_count, &named) ||
        !read_u16(w.tree, (uint64_t)offset + resource_directory_numbered_count, &numbered))
        return fail(w, "resource directory outside the resource section");
    uint32_t count = (uint32_t)named + numbered;
    for (uint32_t i = 0; i < count; ++i) {
        // The named and numbered entries are read as one run of fixed-size entries after the
        // directory header.
        uint64_t entry = (uint64_t)offset + resource_directory_size + resource_entry_size * (uint64_t)i;
        uint32_t raw_key, target;
        if (!read_u32(w.tree, entry + resource_entry_id, &raw_key) ||
            !read_u32(w.tree, entry + resource_entry_target, &target))
            return fail(w, "resource directory outside the resource section");
        bool is_directory = (target & high_bit) != 0;
        // Levels 0 and 1 must point to subdirectories and level 2 to data entries. This also caps
        // the recursion at three levels, even when a subdirectory points back up the tree.
        if (is_directory != (level < 2)) return fail(w, "resource tree is not three levels deep");
        if (level == 0 && !read_key(w, raw_key, &path->type)) return false;
        if (level == 1 && !read_key(w, raw_key, &path->name)) return false;
        // Each level overwrites only its own field of path, so each leaf's copy carries the keys
        // of the directories above it.
        if (level == 2) path->language = raw_key;
        if (is_directory) {
            if (!read_level(w, target & ~high_bit, level + 1, path)) return false;
            continue;
        }
        uint32_t data_rva, size;
        if (!read_u32(w.tree, (uint64_t)target + resource_data_address, &data_rva) ||
            !read_u32(w.tree, (uint64_t)target + resource_data_size, &size) ||
            !read_u32(w.tree, (uint64_t)target + resource_data_code_page, &path->code_page))
            return fail(w, "resource data entry outside the resource section");
        // The data entry holds an RVA, not a tree offset, so it is resolved through the section
        // table.
        if (!view_at_rva(w.file, *w.image, data_rva, size, &path->data))
            return fail(w, "resource data outside the section data");
        if (w.leaves->size() >= most_leaves) return fail(w, "too many resources");
        w.leaves->push_back(*path);
    }
    return true;
}

}  // namespace

bool read_resource_leaves(byte_view file, const pe_image& image, std::vector<resource_leaf>* leaves,
                          std::string* error) {
    const pe_directory& directory = image.directories[directory_resource];
    if (directory.address == 0) return true;
    walk w{file, &image, byte_view{nullptr, 0}, leaves, error};
    // Offsets inside the tree count from its root, and the tree may run to
    // the end of its section whatever the directory size says.
    if (!view_from_rva(file, image, directory.address, &w.tree)) return fail(w, "resource directory outside the section data");
    resource_leaf path{};
    return read_level(w, 0, 0, &path);
}
