#include "tools/pe/version_record.h"

#include "tools/pe/utf16_units.h"

namespace {

const uint32_t fixed_signature = 0xFEEF04BD;
const uint32_t fixed_size = 52;

// One block: wLength, wValueLength, wType, a zero-terminated UTF-16 key,
// padding to 4 bytes, the value, padding, then child blocks up to wLength.
// Offsets count from the start of the resource, where the 4-byte alignment
// is measured.
struct version_block {
    std::string key;
    uint16_t value_length;
    uint64_t value_start;
    uint64_t children_start;
    uint64_t end;
};

uint64_t align4(uint64_t v) { return (v + 3) & ~(uint64_t)3; }

bool read_block(byte_view data, uint64_t offset, uint64_t limit, bool text_value, version_block* block) {
    uint16_t length, value_length;
    if (!read_u16(data, offset, &length) || !read_u16(data, offset + 2, &value_length)) return false;
    if (length < 6 || offset + length > limit) return false;
    block->end = offset + length;
    uint64_t key_start = offset + 6, at = key_start;
    for (;;) {
        uint16_t unit;
        if (at + 2 > block->end || !read_u16(data, at, &unit)) return false;
        if (unit == 0) break;
        at += 2;
    }
    block->key = utf16le_to_utf8(byte_view{data.data + key_start, (size_t)(at - key_start)});
    block->value_length = value_length;
    block->value_start = align4(at + 2);
    // Text values count UTF-16 units, binary ones bytes.
    uint64_t value_bytes = text_value ? (uint64_t)value_length * 2 : value_length;
    if (block->value_start > block->end) block->value_start = block->end;
    if (value_bytes > block->end - block->value_start) {
        if (!text_value) return false;
        value_bytes = block->end - block->value_start;
    }
    block->children_start = align4(block->value_start + value_bytes);
    if (block->children_start > block->end) block->children_start = block->end;
    return true;
}

std::string text_value(byte_view data, const version_block& b) {
    uint64_t stop = b.value_start + (uint64_t)b.value_length * 2;
    if (stop > b.end) stop = b.end;
    uint64_t at = b.value_start;
    while (at + 2 <= stop && (data.data[at] != 0 || data.data[at + 1] != 0)) at += 2;
    return utf16le_to_utf8(byte_view{data.data + b.value_start, (size_t)(at - b.value_start)});
}

bool fail(std::string* error, const char* text) {
    *error = text;
    return false;
}

// Walks the children of parent; visit returns false to stop with an error.
template <typename visit_fn>
bool each_child(byte_view data, const version_block& parent, bool text_values, visit_fn visit) {
    for (uint64_t at = parent.children_start; at < parent.end;) {
        version_block child;
        if (!read_block(data, at, parent.end, text_values, &child)) return false;
        if (!visit(child)) return false;
        at = align4(child.end);
    }
    return true;
}

}  // namespace

bool parse_version_record(byte_view data, version_record* record, std::string* error) {
    *record = version_record{};
    version_block root;
    if (!read_block(data, 0, data.size, false, &root)) return fail(error, "version record is cut short");
    if (root.key != "VS_VERSION_INFO") return fail(error, "version record has no VS_VERSION_INFO root");
    if (root.value_length != 0) {
        uint32_t v[13];
        if (root.value_length < fixed_size) return fail(error, "version record fixed part is cut short");
        for (int i = 0; i < 13; ++i)
            if (!read_u32(data, root.value_start + 4 * i, &v[i])) return fail(error, "version record is cut short");
        if (v[0] != fixed_signature) return fail(error, "version record fixed part has a wrong signature");
        record->has_fixed = true;
        record->file_ms = v[2];
        record->file_ls = v[3];
        record->product_ms = v[4];
        record->product_ls = v[5];
        record->flags_mask = v[6];
        record->flags = v[7];
        record->os = v[8];
        record->type = v[9];
        record->subtype = v[10];
        record->date_ms = v[11];
        record->date_ls = v[12];
    }
    bool ok = each_child(data, root, false, [&](const version_block& section) {
        if (section.key == "StringFileInfo") {
            return each_child(data, section, false, [&](const version_block& table) {
                return each_child(data, table, true, [&](const version_block& entry) {
                    record->strings.push_back({table.key, entry.key, text_value(data, entry)});
                    return true;
                });
            });
        }
        if (section.key == "VarFileInfo") {
            return each_child(data, section, false, [&](const version_block& var) {
                if (var.key != "Translation") return true;
                for (uint64_t at = var.value_start; at + 2 <= var.value_start + var.value_length; at += 2) {
                    uint16_t word;
                    if (!read_u16(data, at, &word)) return false;
                    record->translations.push_back(word);
                }
                return true;
            });
        }
        return true;
    });
    if (!ok) return fail(error, "version record has a block running outside its parent");
    return true;
}
